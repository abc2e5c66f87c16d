/*
 * Decodes a clip's image away from the interface thread and paints it fitted over a checkerboard.
 * The constructor stacks the two layers, may put the stored thumbnail into image_, and hands the
 * decoding to PoolCall::run; the result callback then replaces image_ and repaints. The image
 * layer keeps a pointer to image_, so assigning a new value is enough to change what it draws. The
 * destructor sets the stop flag that the decoding task also holds.
 */
#include "Views/Detail/ClipRecordDetailImageContent.h"

#include "Base/PoolCall.h"
#include "Utils/Images/ThumbnailDataFactory.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailCheckerboardView.h"
#include "Views/Detail/ClipRecordDetailImageLoader.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
// The content area of the 760 x 560 popover is about 732 x 470.
const QSize kContentSize(732, 470);

// The image fitted into the area, over the checkerboard.
class FittedImage : public QWidget {
public:
    explicit FittedImage(const QImage* image, QWidget* parent) : QWidget(parent), image_(image) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_->isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // This enlarges as well as shrinks: a 100 x 50 image in a 732 x 470 area is drawn at 732 x
        // 366, with 52 pixels free above and below.
        const QSizeF fitted = QSizeF(image_->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawImage(QRectF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0,
                                 fitted.width(), fitted.height()),
                          *image_);
    }

private:
    const QImage* image_;
};
}  // namespace

QSize ClipRecordDetailImageContent::decodeBox(const QSize& viewSize, qreal devicePixelRatio) {
    // The constructor asks before the view has its final size, so each side is raised to at least
    // the usual content area. A view of 800 x 400 at ratio 1.5 counts as 800 x 470 and gives a box
    // of 1200 x 705.
    const QSize logical = viewSize.expandedTo(kContentSize);
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
    return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
}

ClipRecordDetailImageContent::ClipRecordDetailImageContent(const ClipRecord& record, QWidget* parent)
    : QWidget(parent), checkerboard_(new ClipRecordDetailCheckerboardView(8, this)) {
    setObjectName(QStringLiteral("ClipRecordDetailImageContent"));
    checkerboard_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imageLayer_ = new FittedImage(&image_, this);
    imageLayer_->raise();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize box = decodeBox(size(), ratio);
    // A large image takes seconds to read even scaled down: its card
    // thumbnail stands in until then.
    const QSize stored(int(record.imageWidth.value_or(0)), int(record.imageHeight.value_or(0)));
    if (record.imageThumbnail && !ThumbnailDataFactory::isQuickToDecode(stored)) {
        image_ = QImage::fromData(*record.imageThumbnail);
    }
    // The record is copied into the task: the view may go away first.
    PoolCall::run(
        this,
        [record, box, stop = stopDecoding_] {
            return ClipRecordDetailImageLoader::fullResolutionImage(record, box, stop);
        },
        [this](QImage image) {
            // Cleared before loadFinished is emitted, so a receiver of the signal already sees the
            // final state.
            loading_ = false;
            image_ = std::move(image);
            // A failed read has also replaced the thumbnail with a null image, so nothing is
            // painted behind the placeholder.
            if (image_.isNull()) {
                placeholder_ = new ClipRecordDetailPlaceholder(
                    QStringLiteral("exclamationmark.triangle"),
                    L10n::shared().text(QStringLiteral("card.detail.image_file_read_failed")), this);
                // The view may have its size by now, and then no resize event would come to place
                // this late child.
                placeholder_->setGeometry(rect());
                placeholder_->show();
            }
            imageLayer_->update();
            Q_EMIT loadFinished();
        });
}

ClipRecordDetailImageContent::~ClipRecordDetailImageContent() {
    // Nobody waits for the image any more: its reading ends at the next read.
    stopDecoding_->store(true);
}

void ClipRecordDetailImageContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages these children, so each must be given the full area here.
    checkerboard_->setGeometry(rect());
    imageLayer_->setGeometry(rect());
    if (placeholder_) {
        placeholder_->setGeometry(rect());
    }
}
