#pragma once

#include "Base/ColorScheme.h"

#include <QRect>
#include <QRectF>

class QPainter;

// What the statistics' bar charts draw alike.
namespace UsageStatisticsChartPainting {

// "No Data" at the left of the chart's whole area.
void paintNoData(QPainter& painter, const QRect& area, ColorScheme scheme);
// A bar in the statistics' gradient, its corners rounded by at most
// `maxRadius` (and never more than half its width or height).
void paintBar(QPainter& painter, const QRectF& bar, double maxRadius);

}  // namespace UsageStatisticsChartPainting
