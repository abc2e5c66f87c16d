#pragma once

#include "Services/Store/UsageContentTypeStat.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The numbers behind the statistics charts, apart from any drawing.
namespace UsageStatisticsChartGeometry {

// The six palette colours, the first swapped with the one at the largest
// row's index (the first of equal largest rows), so the largest row is blue.
// Empty for no rows.
QList<QColor> piePalette(const QList<UsageContentTypeStat>& items);

// Ring angles in degrees, from the positive x axis, growing clockwise on
// screen: row 0 starts at -90 (twelve o'clock). total = max(sum of counts, 1).
double pieStartAngle(const QList<UsageContentTypeStat>& items, int index);
double pieEndAngle(const QList<UsageContentTypeStat>& items, int index);

// The slice from `startAngle` to `endAngle` (clockwise on screen) of the
// circle inscribed in `rect`.
QPainterPath pieSlicePath(const QRectF& rect, double startAngle, double endAngle);

// Bar heights: count / top of the full height, at least the minimum;
// top = max(largest count, 1). A count below 1 gets the minimum.
inline constexpr double appBarMaxHeight = 104;
inline constexpr double appBarMinHeight = 12;
inline constexpr double hourBarMaxHeight = 124;
inline constexpr double hourBarMinHeight = 8;
double appBarHeight(qint64 count, qint64 largestCount);
double hourBarHeight(qint64 count, qint64 largestCount);

// The width of one of `columns` columns sharing `width` with `spacing` between them.
double columnWidth(double width, int columns, double spacing);
// The application icon's side: 28, or the column's width when that is narrower.
double appIconSide(double columnWidth);

// The letter shown for an application without an icon: the first character
// of the trimmed name, upper-cased, or "?" for an empty name.
QString placeholderLetter(const QString& appName);

// Widths of the statistics' top section: the metric grid takes two thirds
// and the distribution card one third of (width - spacing), never negative.
double metricGridWidth(double sectionWidth, double spacing);
double distributionCardWidth(double sectionWidth, double spacing);

}  // namespace UsageStatisticsChartGeometry
