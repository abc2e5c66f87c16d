#pragma once

#include <QColor>
#include <QPainterPath>

class QWidget;

// The capsule background shared by the panel bar's controls (history tab,
// search box, back-to-top button, menu button, the vertical bar's buttons).
namespace BarCapsule {

// Whether the widget is drawn in the dark scheme, judged from its palette.
bool isDark(const QWidget& widget);

// A capsule filling the widget, inset half a pixel so a 1-pixel border stays sharp.
QPainterPath path(const QWidget& widget);

// The capsule's own lightening of the panel: white, faint in the dark scheme.
QColor overlay(bool dark, bool pressed = false);

// An opaque colour that looks like `overlay` laid over the panel's backdrop
// (its material and tint). Cards scrolled under a bar do not show through a
// capsule filled with it.
QColor background(bool dark, const QColor& overlay);
QColor background(const QWidget& widget, bool pressed = false);

}  // namespace BarCapsule
