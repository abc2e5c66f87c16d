#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QList>
#include <QPalette>

// The fixed colour set of the statistics window, light and dark.
namespace UsageStatisticsColors {

// Dark when the palette's window colour is dark.
ColorScheme schemeFor(const QPalette& palette);

// Each channel (and alpha) moved `amount` of the way from `color` to `other`.
QColor mixed(const QColor& color, const QColor& other, double amount);

QColor primaryText(ColorScheme scheme);    // grey 254 (dark), grey 7 (light)
QColor secondaryText(ColorScheme scheme);  // primary at 0.76 (dark), 0.68 (light)
QColor tertiaryText(ColorScheme scheme);   // primary at 0.56 (dark), 0.48 (light)
QColor windowBackground(ColorScheme scheme);
QColor cardBackground(ColorScheme scheme);
QColor dataAccent();
// The bar gradient: accent at the bottom, accent mixed 0.35 toward white at the top.
QColor barGradientBottom();
QColor barGradientTop();
// Six colours: blue, red, yellow, green, cyan, grey.
const QList<QColor>& piePalette();

}  // namespace UsageStatisticsColors
