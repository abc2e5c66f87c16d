#pragma once

class QPainter;

// Tab texts and symbols are drawn in white with the difference blend, so
// they read as the inverse of whatever lies behind them (dark on the light
// glass, light on the dark one).
namespace SpaceTabAdaptivePrimaryForeground {

void apply(QPainter& painter);

}  // namespace SpaceTabAdaptivePrimaryForeground
