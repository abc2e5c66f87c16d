#include "Views/Components/LaunchPopoverView.h"

#include "Utils/Localization/L10n.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kOuterInset = 4;
constexpr double kSideInset = 12;
constexpr double kTopBottomInset = 10;
constexpr double kPointerWidth = 15;
constexpr double kPointerHeight = 5;
// How far the hint keeps from the sides of the usable area, and from the top
// or bottom of it and from the item.
constexpr int kSideMargin = 8;
constexpr int kEdgeMargin = 6;
constexpr int kItemGap = 2;

QColor fillColor() {
    QColor color(Qt::black);
    color.setAlphaF(0.96f);
    return color;
}
}  // namespace

LaunchPopoverView::Placement LaunchPopoverView::placeFor(const QRect& item, const QRect& screen, const QRect& visible) {
    const QSize size = preferredSize();
    const double anchor = item.x() + item.width() / 2.0;
    int x = int(std::lround(anchor - size.width() / 2.0));
    x = std::max(x, visible.x() + kSideMargin);
    x = std::min(x, visible.x() + visible.width() - size.width() - kSideMargin);
    // Under the item when the tray is at the top of the screen, above it when at the bottom.
    const bool trayAtTop = item.center().y() < screen.center().y();
    // Never over the item itself: a tray host need not keep its bar out of the usable area.
    const int y = trayAtTop ? std::max(visible.y() + kEdgeMargin, item.y() + item.height() + kItemGap)
                            : std::min(visible.y() + visible.height() - size.height() - kEdgeMargin,
                                       item.y() - size.height() - kItemGap);
    return Placement{QRect(QPoint(x, y), size), trayAtTop, anchor - x};
}

LaunchPopoverView::LaunchPopoverView(std::function<void()> onTap, bool pointsUp, double pointerX, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), pointsUp_(pointsUp), pointerX_(pointerX) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

const QString& LaunchPopoverView::message() {
    static const QString text = L10n::shared().text(QStringLiteral("menu_bar.launch_ready"));
    return text;
}

QFont LaunchPopoverView::font() {
    QFont f = QGuiApplication::font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    return f;
}

QSize LaunchPopoverView::preferredSize() {
    static const QSize size = [] {
        const QFontMetricsF metrics(font());
        const double textWidth = metrics.horizontalAdvance(message());
        const int w = int(std::ceil(textWidth) + 2 * kSideInset + 2 * kOuterInset);
        const int h = int(std::ceil(metrics.ascent() + metrics.descent()) + 2 * kTopBottomInset + 2 * kOuterInset +
                          kPointerHeight);
        return QSize(w, h);
    }();
    return size;
}

QRectF LaunchPopoverView::pill() const {
    const QRectF area = QRectF(rect()).adjusted(kOuterInset, kOuterInset, -kOuterInset, -kOuterInset);
    const double top = pointsUp_ ? area.top() + kPointerHeight - 1 : area.top();
    return QRectF(area.left(), top, area.width(), area.height() - kPointerHeight + 1);
}

QPainterPath LaunchPopoverView::outline() const {
    const QRectF body = pill();
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() / 2, body.height() / 2);
    // The tip over the item as far as the pill reaches. Its base slides along
    // the pill; near a rounded end it reaches down to the pill's middle and
    // joins the pill there.
    const double tipX = std::clamp(pointerX_, body.left(), body.right());
    const double left = std::clamp(tipX - kPointerWidth / 2, body.left(), body.right() - kPointerWidth);
    const double right = left + kPointerWidth;
    const double tipY = pointsUp_ ? body.top() - kPointerHeight + 1 : body.bottom() + kPointerHeight - 1;
    const double edgeY = pointsUp_ ? body.top() : body.bottom();
    QPainterPath pointer;
    pointer.moveTo(tipX, tipY);
    pointer.lineTo(left, edgeY);
    pointer.lineTo(left, body.center().y());
    pointer.lineTo(right, body.center().y());
    pointer.lineTo(right, edgeY);
    pointer.closeSubpath();
    return shape.united(pointer);
}

void LaunchPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPath(outline());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(pill().adjusted(kSideInset, 0, -kSideInset, 0), Qt::AlignCenter | Qt::TextSingleLine, message());
}

void LaunchPopoverView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (onTap_) {
        onTap_();
    }
}
