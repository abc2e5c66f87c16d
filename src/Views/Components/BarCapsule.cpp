/*
 * Computes the shape and colours of the bar's capsules from a widget's rectangle and palette. The
 * widget overload of background() chains the others: isDark() picks the scheme, overlay() the
 * white layer, and over() flattens material, tint and overlay into one opaque colour.
 */
#include "Views/Components/BarCapsule.h"

#include "Views/Panel/MainWindowAppearance.h"

#include <QPalette>
#include <QWidget>

namespace BarCapsule {

namespace {
// `top` laid over an opaque `bottom`.
QColor over(const QColor& bottom, const QColor& top) {
    // Weights each channel by the top's alpha: white at alpha 30 over black gives 30 of 255 per
    // channel.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)), 1.0f);
}
}  // namespace

bool isDark(const QWidget& widget) { return widget.palette().color(QPalette::Window).lightness() < 128; }

QPainterPath path(const QWidget& widget) {
    // A 100 by 30 widget gives a 99 by 29 frame with a corner radius of 14.5, so the ends are half
    // circles.
    const QRectF frame = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    return capsule;
}

QColor overlay(bool dark, bool pressed) {
    if (dark) {
        return QColor(255, 255, 255, pressed ? 50 : 30);
    }
    return QColor(255, 255, 255, pressed ? 200 : 150);
}

QColor background(bool dark, const QColor& overlayColor) {
    // The backdrop as drawn without a compositor: the opaque material, then the tint.
    const QColor backdrop =
        over(MainWindowAppearance::materialColor(dark, false), MainWindowAppearance::backdropTintColor(dark));
    return over(backdrop, overlayColor);
}

QColor background(const QWidget& widget, bool pressed) {
    const bool dark = isDark(widget);
    return background(dark, overlay(dark, pressed));
}

}  // namespace BarCapsule
