#pragma once

#include <QColor>
#include <QString>

class QPalette;
class QWidget;

// The look of the main panel's backdrop for the light and the dark appearance.
namespace MainWindowAppearance {

inline const QString backdropTintViewIdentifier = QStringLiteral("main-window.backdrop-tint");
inline const QString dottedGridViewIdentifier = QStringLiteral("main-window.dotted-grid");

constexpr double cornerRadius = 26.0;
constexpr double insideBorderCornerRadius = 25.5;

// Dark when the palette's window colour is dark (Qt 6.4 has no colour-scheme hint).
bool isDarkAppearance(const QPalette& palette);

// Black at the dark alpha, white at the light alpha; the alpha is clamped to
// 0...1 and a value that is not a number counts as 0.
QColor backdropTintColor(bool dark, double lightAlpha, double darkAlpha);
// Reads both tint settings.
QColor backdropTintColor(bool dark);

// The material behind everything: translucent when composited, else opaque.
QColor materialColor(bool dark, bool translucent);
QColor outerBorderColor(bool dark);
QColor insideBorderColor(bool dark);
QColor dotColor(bool dark);
constexpr double dotGridOpacity = 0.04;

}  // namespace MainWindowAppearance
