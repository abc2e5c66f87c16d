/*
 * Paints a card for one application and turns a press and move on it into a drag of that
 * application's file. The URL and the locale feed refreshApplication, which caches the name and
 * icon that both painting and dragging use. A press stores its point, a move past the threshold
 * calls beginDrag once, and a release or the end of the drag clears that state. beginDrag blocks
 * until the drop, so the code after it must expect the card to be gone.
 */
#include "PermissionFlow/UI/AppDragItemView.h"

#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/PermissionFlowStrings.h"
#include "Platform/Windows/CompositorWatcher.h"
#include "Utils/Images/SymbolImages.h"

#include <QBitmap>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {
constexpr int kPadding = 8;
constexpr int kIconSize = 40;
constexpr int kHandSize = 16;

QFont pixelFont(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont nameFont() { return pixelFont(15, QFont::DemiBold); }
QFont descriptionFont() { return pixelFont(12, QFont::Normal); }
QFont labelFont() { return pixelFont(11, QFont::Medium); }
}  // namespace

AppDragItemView::AppDragItemView(const QUrl& url, QWidget* parent) : QWidget(parent), url_(url) {
    setObjectName(QStringLiteral("AppDragItemView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    refreshApplication();
}

void AppDragItemView::setUrl(const QUrl& url) {
    // The same URL again costs no new lookup of name and icon; it also means that an icon changed
    // on disk is not picked up this way.
    if (url == url_) {
        return;
    }
    url_ = url;
    refreshApplication();
}

void AppDragItemView::setLocaleIdentifier(const std::optional<QString>& identifier) {
    if (identifier == localeIdentifier_) {
        return;
    }
    localeIdentifier_ = identifier;
    refreshApplication();
}

void AppDragItemView::refreshApplication() {
    name_ = FlowApplications::displayName(url_, localeIdentifier_);
    // Drawn at twice the size, sharp on a scaled screen and for the drag image.
    icon_ = FlowApplications::icon(url_, 2 * dragImageSize);
    updateGeometry();
    update();
}

bool AppDragItemView::exceedsDragThreshold(const QPointF& pressPoint, const QPointF& point) {
    // Measured in a straight line, with the limit itself excluded: a move by (3, 2) is about 3.6
    // and starts nothing, (3, 3) is about 4.2 and starts the drag, exactly 4 does not.
    return std::hypot(point.x() - pressPoint.x(), point.y() - pressPoint.y()) > dragThreshold;
}

QMimeData* AppDragItemView::mimeDataFor(const QUrl& url) {
    // Has no parent: the caller owns it until it is handed to a QDrag, which then takes it over.
    auto* data = new QMimeData();
    data->setUrls({url});
    // Gives an empty text for a URL that is not a local file.
    data->setText(url.toLocalFile());
    return data;
}

QSize AppDragItemView::sizeHint() const {
    return QSize(300, heightForWidth(300));
}

// The width plays no part, because the texts are shortened to fit and never wrapped. The tallest
// of icon, text block and hand block decides, plus 16 for the padding; the floor of 88 holds until
// that content is taller than 72.
int AppDragItemView::heightForWidth(int) const {
    const int text = QFontMetrics(nameFont()).height() + 4 + QFontMetrics(descriptionFont()).height();
    const int hand = kHandSize + 4 + QFontMetrics(labelFont()).height();
    return std::max(std::max({kIconSize, text, hand}) + 2 * kPadding, 88);
}

// Lays the card out from both edges inwards: the icon on the left, the hint on the right as wide
// as its label, and the name and description in what is left between them. The font heights and
// gaps match those in heightForWidth, so a change to one needs the same change in the other.
void AppDragItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6);

    // A faint card with a dashed edge, in the colour that stands out from the
    // panel: white on a dark one, black on a light one.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QColor fill = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor edge = fill;
    fill.setAlphaF(0.08);
    edge.setAlphaF(dark ? 0.2 : 0.3);
    QPainterPath shape;
    // The half pixel inwards puts the middle of the 1 px pen on pixel centres; on the bare
    // rectangle half of the line would fall outside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, fill);
    QPen dash(edge, 1);
    // Dash lengths count in pen widths, so with a pen of 1 this is 6 px drawn and 6 px left out.
    dash.setDashPattern({6, 6});
    painter.setPen(dash);
    painter.drawPath(shape);

    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect iconRect(inner.x(), inner.y() + (inner.height() - kIconSize) / 2, kIconSize, kIconSize);
    QPainterPath iconClip;
    iconClip.addRoundedRect(QRectF(iconRect), 10, 10);
    // The rounded clip is for the icon alone; without the restore it would cut off all the text
    // drawn later.
    painter.save();
    painter.setClipPath(iconClip);
    painter.drawImage(QRectF(iconRect), icon_);
    painter.restore();

    // On the right, a hand over its label.
    const QString label = PermissionFlowStrings::text(QStringLiteral("permission_flow.drag.label"), localeIdentifier_);
    const QFontMetrics labelMetrics(labelFont());
    // A label narrower than the hand must not shrink the column, or the hand would stick out of
    // it.
    const int hintWidth = std::max(labelMetrics.horizontalAdvance(label), kHandSize);
    const int hintHeight = kHandSize + 4 + labelMetrics.height();
    const QRect hint(inner.x() + inner.width() - hintWidth, inner.y() + (inner.height() - hintHeight) / 2, hintWidth,
                     hintHeight);
    painter.drawImage(QRect(hint.x() + (hint.width() - kHandSize) / 2, hint.y(), kHandSize, kHandSize),
                      SymbolImages::image(QStringLiteral("hand.draw"), kHandSize, secondary));
    painter.setFont(labelFont());
    painter.setPen(secondary);
    painter.drawText(QRect(hint.x(), hint.y() + kHandSize + 4, hint.width(), labelMetrics.height()), Qt::AlignHCenter,
                     label);

    // The name over what to do with it.
    const int textX = iconRect.x() + kIconSize + 8;
    // On a card 300 wide with a label of 60, the hint starts at 232 and the text at 56, which
    // leaves 232 - 8 - 56 = 168. A long label on a narrow card could make this negative, so it
    // stops at 0.
    const int textWidth = std::max(hint.x() - 8 - textX, 0);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics descriptionMetrics(descriptionFont());
    int y = inner.y() + (inner.height() - (nameMetrics.height() + 4 + descriptionMetrics.height())) / 2;
    painter.setFont(nameFont());
    painter.setPen(primary);
    painter.drawText(QRect(textX, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name_, Qt::ElideRight, textWidth));
    y += nameMetrics.height() + 4;
    painter.setFont(descriptionFont());
    painter.setPen(secondary);
    const QString description =
        PermissionFlowStrings::text(QStringLiteral("permission_flow.drag.description"), localeIdentifier_);
    painter.drawText(QRect(textX, y, textWidth, descriptionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     descriptionMetrics.elidedText(description, Qt::ElideRight, textWidth));
}

void AppDragItemView::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags; other presses go on to the guide.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseDownPoint_ = event->position();
    hasBegunDragging_ = false;
    event->accept();
}

void AppDragItemView::mouseMoveEvent(QMouseEvent* event) {
    // One press gives one drag at most, and moves without a press on the card or without the left
    // button held are passed over.
    if (hasBegunDragging_ || !mouseDownPoint_ || !event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    if (exceedsDragThreshold(*mouseDownPoint_, event->position())) {
        // Set before the call, since beginDrag runs an event loop in which further moves could
        // otherwise start a second drag.
        hasBegunDragging_ = true;
        beginDrag();
    }
}

void AppDragItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}

QImage AppDragItemView::opaqueDragImage(const QImage& image, const QColor& background) {
    // Each pixel is kept whole or cut away: kept where the icon is at least
    // half opaque, laid on the background where it is partly see-through.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha < 128) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // Weighs icon against background by alpha, with 127 added to round to the nearest
            // value: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
            const auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
            line[x] = qRgba(mix(qRed(pixel), background.red()), mix(qGreen(pixel), background.green()),
                            mix(qBlue(pixel), background.blue()), 255);
        }
    }
    return result;
}

// Prepares the data and image, tells the listener, blocks in the drag and then clears the press
// state. Whatever is needed after the drag is copied to locals beforehand.
void AppDragItemView::beginDrag() {
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataFor(url_));
    const qreal ratio = devicePixelRatioF();
    // Scaled to device pixels: at a ratio of 2 the image is 112 pixels wide, and setting that
    // ratio on the pixmap makes it show as 56 again.
    QImage icon = icon_.scaled(int(dragImageSize * ratio), int(dragImageSize * ratio), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    const bool compositing = CompositorWatcher::shared().isCompositing();
    if (!compositing) {
        icon = opaqueDragImage(icon, palette().color(QPalette::Window));
    }
    QPixmap image = QPixmap::fromImage(icon);
    image.setDevicePixelRatio(ratio);
    drag->setPixmap(image);
    // Counted in logical pixels, so the pointer sits at the middle, (28, 28), at any screen ratio.
    drag->setHotSpot(QPoint(dragImageSize / 2, dragImageSize / 2));
    if (!compositing) {
        // Qt shows the image in a window of its own that it leaves square
        // where no compositor runs, its see-through part white: that window
        // is shaped to the image once the drag has put it up.
        const QRegion shape(QBitmap::fromImage(
            icon.createAlphaMask(Qt::MonoOnly | Qt::ThresholdAlphaDither)
                .scaled(image.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        // Queued because the image window does not exist until exec below has started; the drag's
        // own event loop then runs this. With the card as context, the call is dropped if the card
        // is destroyed first.
        QTimer::singleShot(0, this, [shape] {
            for (QWindow* window : QGuiApplication::allWindows()) {
                // The window's class is private to Qt, so it is recognised by its class name.
                if (window->inherits("QShapedPixmapWindow") && window->isVisible()) {
                    window->setMask(shape);
                }
            }
        });
    }
    // The drag runs its own event loop until the drop; the card (with the
    // whole guide) may be gone when it returns, and the end is told all the same.
    const QPointer<AppDragItemView> self(this);
    // A copy, because the member goes away with the card while the closing false must still be
    // sent.
    const std::function<void(bool)> notify = onDragStateChange;
    if (notify) {
        notify(true);
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (notify) {
        notify(false);
    }
    if (!self) {
        return;
    }
    // The drag swallows the release that ends it, so mouseReleaseEvent cannot be relied on to
    // clear the press.
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}
