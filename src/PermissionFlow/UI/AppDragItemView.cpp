#include "PermissionFlow/UI/AppDragItemView.h"

#include "PermissionFlow/PermissionFlowStrings.h"
#include "Utils/Images/SymbolImages.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
QFont pixelFont(int pixelSize, int weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QPixmap appIcon(const QUrl& url, int size) {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull()) {
        pixmap = QPixmap::fromImage(SymbolImages::image(QStringLiteral("doc"), size));
    }
    Q_UNUSED(url);
    return pixmap;
}
}  // namespace

AppDragItemView::AppDragItemView(const QUrl& url, QWidget* parent) : QWidget(parent), url_(url) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
}

void AppDragItemView::setUrl(const QUrl& url) {
    url_ = url;
    updateGeometry();
    update();
}

void AppDragItemView::setLocaleIdentifier(const std::optional<QString>& identifier) {
    localeIdentifier_ = identifier;
    updateGeometry();
    update();
}

QString AppDragItemView::appName(const QUrl& url) {
    return QFileInfo(url.path()).completeBaseName();
}

bool AppDragItemView::exceedsDragThreshold(const QPointF& pressPoint, const QPointF& point) {
    return std::hypot(point.x() - pressPoint.x(), point.y() - pressPoint.y()) > dragThreshold;
}

QMimeData* AppDragItemView::mimeDataFor(const QUrl& url) {
    auto* data = new QMimeData();
    data->setUrls({url});
    data->setText(url.toLocalFile());
    return data;
}

QSize AppDragItemView::sizeHint() const {
    return QSize(300, heightForWidth(300));
}

int AppDragItemView::heightForWidth(int) const {
    // Icon 40 or two text lines, padded by 8 all round; at least 88.
    const int text = QFontMetrics(pixelFont(15, QFont::DemiBold)).height() + 4 + QFontMetrics(pixelFont(12, 400)).height();
    return std::max(std::max(40, text) + 16, 88);
}

void AppDragItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.fillPath(shape, QColor(255, 255, 255, int(0.08 * 255)));
    QPen dash(QColor(255, 255, 255, int(0.2 * 255)), 1);
    dash.setDashPattern({6, 6});
    painter.setPen(dash);
    painter.drawPath(shape);

    const QRect inner = rect().adjusted(8, 8, -8, -8);
    const int iconSize = 40;
    const QRect iconRect(inner.x(), inner.center().y() - iconSize / 2, iconSize, iconSize);
    QPainterPath iconClip;
    iconClip.addRoundedRect(iconRect, 10, 10);
    painter.save();
    painter.setClipPath(iconClip);
    painter.drawPixmap(iconRect, appIcon(url_, iconSize * 2));
    painter.restore();

    const QColor primary = palette().color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6);

    // The hint on the right: a hand over its label.
    const QString label = PermissionFlowStrings::text(QStringLiteral("permission_flow.drag.label"), localeIdentifier_);
    const QFont labelFont = pixelFont(11, QFont::Medium);
    const int labelWidth = std::max(QFontMetrics(labelFont).horizontalAdvance(label), 16);
    const QRect hint(inner.right() - labelWidth, inner.y(), labelWidth, inner.height());
    const int handTop = hint.center().y() - (16 + 4 + QFontMetrics(labelFont).height()) / 2;
    painter.drawImage(QRect(hint.center().x() - 8, handTop, 16, 16),
                      SymbolImages::image(QStringLiteral("hand.draw"), 16, secondary));
    painter.setFont(labelFont);
    painter.setPen(secondary);
    painter.drawText(QRect(hint.x(), handTop + 20, hint.width(), QFontMetrics(labelFont).height()), Qt::AlignHCenter,
                     label);

    const int textX = iconRect.right() + 1 + 8;
    const int textWidth = std::max(hint.x() - 8 - textX, 0);
    const QFont nameFont = pixelFont(15, QFont::DemiBold);
    const QFont descriptionFont = pixelFont(12, 400);
    const int blockHeight = QFontMetrics(nameFont).height() + 4 + QFontMetrics(descriptionFont).height();
    int y = inner.center().y() - blockHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(primary);
    painter.drawText(QRect(textX, y, textWidth, QFontMetrics(nameFont).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(appName(url_), Qt::ElideRight, textWidth));
    y += QFontMetrics(nameFont).height() + 4;
    painter.setFont(descriptionFont);
    painter.setPen(secondary);
    const QString description =
        PermissionFlowStrings::text(QStringLiteral("permission_flow.drag.description"), localeIdentifier_);
    painter.drawText(QRect(textX, y, textWidth, QFontMetrics(descriptionFont).height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(descriptionFont).elidedText(description, Qt::ElideRight, textWidth));
}

void AppDragItemView::mousePressEvent(QMouseEvent* event) {
    mouseDownPoint_ = event->position();
    hasBegunDragging_ = false;
    event->accept();
}

void AppDragItemView::mouseMoveEvent(QMouseEvent* event) {
    if (hasBegunDragging_ || !mouseDownPoint_) {
        return;
    }
    if (exceedsDragThreshold(*mouseDownPoint_, event->position())) {
        hasBegunDragging_ = true;
        beginDrag(event->position());
    }
}

void AppDragItemView::mouseReleaseEvent(QMouseEvent*) {
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}

void AppDragItemView::beginDrag(const QPointF& point) {
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataFor(url_));
    drag->setPixmap(appIcon(url_, 56).scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    drag->setHotSpot(QPoint(28, 28));
    Q_UNUSED(point);
    if (onDragStateChange) {
        onDragStateChange(true);
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (onDragStateChange) {
        onDragStateChange(false);
    }
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}
