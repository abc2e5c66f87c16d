#include "PermissionFlow/UI/AppDragItemView.h"

#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/PermissionFlowStrings.h"
#include "Utils/Images/SymbolImages.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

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
    const int text = QFontMetrics(nameFont()).height() + 4 + QFontMetrics(descriptionFont()).height();
    const int hand = kHandSize + 4 + QFontMetrics(labelFont()).height();
    return std::max(std::max({kIconSize, text, hand}) + 2 * kPadding, 88);
}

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
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, fill);
    QPen dash(edge, 1);
    dash.setDashPattern({6, 6});
    painter.setPen(dash);
    painter.drawPath(shape);

    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect iconRect(inner.x(), inner.y() + (inner.height() - kIconSize) / 2, kIconSize, kIconSize);
    QPainterPath iconClip;
    iconClip.addRoundedRect(QRectF(iconRect), 10, 10);
    painter.save();
    painter.setClipPath(iconClip);
    painter.drawImage(QRectF(iconRect), icon_);
    painter.restore();

    // On the right, a hand over its label.
    const QString label = PermissionFlowStrings::text(QStringLiteral("permission_flow.drag.label"), localeIdentifier_);
    const QFontMetrics labelMetrics(labelFont());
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
        beginDrag();
    }
}

void AppDragItemView::mouseReleaseEvent(QMouseEvent*) {
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}

void AppDragItemView::beginDrag() {
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataFor(url_));
    const qreal ratio = devicePixelRatioF();
    QPixmap image = QPixmap::fromImage(icon_.scaled(int(dragImageSize * ratio), int(dragImageSize * ratio),
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image.setDevicePixelRatio(ratio);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(dragImageSize / 2, dragImageSize / 2));
    // The drag runs its own event loop until the drop; the card (with the
    // whole guide) may be gone when it returns, and the end is told all the same.
    const QPointer<AppDragItemView> self(this);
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
    mouseDownPoint_.reset();
    hasBegunDragging_ = false;
}
