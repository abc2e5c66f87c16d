/*
 * Turns optional encoded thumbnail bytes into one image and paints it letterboxed beneath a
 * symbol. That image is the only state: new data replaces it and schedules a repaint, and painting
 * just reads it. A left release inside the widget emits the signal.
 */
#include "Views/Detail/ClipRecordDetailVideoPoster.h"

#include "Utils/Images/SymbolImages.h"

#include <QMouseEvent>
#include <QPainter>

ClipRecordDetailVideoPoster::ClipRecordDetailVideoPoster(const std::optional<QByteArray>& thumbnailData,
                                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailVideoPoster"));
    setCursor(Qt::PointingHandCursor);
    setThumbnailData(thumbnailData);
}

void ClipRecordDetailVideoPoster::setThumbnailData(const std::optional<QByteArray>& thumbnailData) {
    // Absent bytes and bytes that cannot be decoded both end as a null image, so hasPicture() is
    // false and painting skips the picture.
    picture_ = thumbnailData ? QImage::fromData(*thumbnailData) : QImage();
    update();
}

void ClipRecordDetailVideoPoster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void ClipRecordDetailVideoPoster::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        // A 1600x900 picture in a 400x400 widget is fitted to 400x225 and starts 87.5 below the
        // top.
        const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0,
                                 fitted.width(), fitted.height()),
                          picture_);
    }
    const int symbol = 46;
    painter.drawImage(QRectF((width() - symbol) / 2.0, (height() - symbol) / 2.0, symbol, symbol),
                      SymbolImages::image(QStringLiteral("play.circle.fill"), symbol, QColor(Qt::white)));
}
