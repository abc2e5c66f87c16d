#pragma once

#include <QPainterPath>

class QWidget;

// The capsule background shared by the panel bar's controls (history tab,
// search box, back-to-top button, menu button).
namespace BarCapsule {

// Whether the widget is drawn in the dark scheme, judged from its palette.
bool isDark(const QWidget& widget);

// A capsule filling the widget, inset half a pixel so a 1-pixel border stays sharp.
QPainterPath path(const QWidget& widget);

}  // namespace BarCapsule
