/*
 * Derives a control's scheme from its palette and its outline from its current size.
 */
#include "Views/MainWindow/BarCapsule.h"

#include <QPalette>
#include <QWidget>

namespace BarCapsule {

bool isDark(const QWidget& widget) { return widget.palette().color(QPalette::Window).lightness() < 128; }

QPainterPath path(const QWidget& widget) {
    const QRectF frame = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // Half the height as radius makes semicircular ends: a 36-pixel widget gives a 35-pixel frame
    // and a radius of 17.5.
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    return capsule;
}

}  // namespace BarCapsule
