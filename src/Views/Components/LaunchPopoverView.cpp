#include "Views/Components/LaunchPopoverView.h"

#include "Utils/Localization/L10n.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double kOuterInset = 4;
constexpr double kSideInset = 12;
constexpr double kTopBottomInset = 10;
constexpr double kPointerWidth = 15;
constexpr double kPointerHeight = 5;

QColor fillColor() {
    QColor color(Qt::black);
    color.setAlphaF(0.96f);
    return color;
}
}  // namespace

LaunchPopoverView::LaunchPopoverView(std::function<void()> onTap, bool pointsUp, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), pointsUp_(pointsUp) {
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

void LaunchPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(kOuterInset, kOuterInset, -kOuterInset, -kOuterInset);
    const double midX = area.center().x();
    QRectF pointer;
    QRectF pill;
    QPainterPath triangle;
    if (pointsUp_) {
        pointer = QRectF(midX - kPointerWidth / 2, area.top(), kPointerWidth, kPointerHeight);
        pill = QRectF(area.left(), pointer.bottom() - 1, area.width(), area.height() - kPointerHeight + 1);
        triangle.moveTo(pointer.center().x(), pointer.top());
        triangle.lineTo(pointer.left(), pointer.bottom());
        triangle.lineTo(pointer.right(), pointer.bottom());
    } else {
        pointer = QRectF(midX - kPointerWidth / 2, area.bottom() - kPointerHeight, kPointerWidth, kPointerHeight);
        pill = QRectF(area.left(), area.top(), area.width(), area.height() - kPointerHeight + 1);
        triangle.moveTo(pointer.center().x(), pointer.bottom());
        triangle.lineTo(pointer.left(), pointer.top());
        triangle.lineTo(pointer.right(), pointer.top());
    }
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPath(triangle);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(pill.adjusted(kSideInset, 0, -kSideInset, 0), Qt::AlignCenter | Qt::TextSingleLine, message());
}

void LaunchPopoverView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (onTap_) {
        onTap_();
    }
}
