/*
 * Computes colours, angles, bar heights and widths for the charts as plain functions without
 * shared state. Pie angles are running sums of the counts over their total, so one row's end is
 * the next row's start. Bar heights and widths are clamped so that narrow windows and empty data
 * give usable numbers.
 */
#include "Views/Statistics/UsageStatisticsChartGeometry.h"

#include "Views/Statistics/UsageStatisticsColors.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace UsageStatisticsChartGeometry {

QList<QColor> piePalette(const QList<UsageContentTypeStat>& items) {
    if (items.isEmpty()) {
        return {};
    }
    qsizetype largest = 0;
    for (qsizetype i = 1; i < items.size(); ++i) {
        // The strict comparison keeps the first of equal rows: counts 2, 5, 5 choose index 1, and
        // the first two colours change places.
        if (items[i].count > items[largest].count) {
            largest = i;
        }
    }
    QList<QColor> palette = UsageStatisticsColors::piePalette();
    // A largest row beyond the palette's end has no colour to swap with, so the order stays as it
    // is.
    if (largest < palette.size()) {
        std::swap(palette[0], palette[largest]);
    }
    return palette;
}

namespace {
double total(const QList<UsageContentTypeStat>& items) {
    qint64 sum = 0;
    for (const UsageContentTypeStat& item : items) {
        sum += item.count;
    }
    // At least 1, so that rows which are all zero do not cause a division by zero.
    return double(std::max<qint64>(sum, 1));
}

double sumUpTo(const QList<UsageContentTypeStat>& items, qsizetype endExclusive) {
    qint64 sum = 0;
    for (qsizetype i = 0; i < std::min(endExclusive, items.size()); ++i) {
        sum += items[i].count;
    }
    return double(sum);
}
}  // namespace

// For counts 1 and 3 the total is 4: row 0 runs from -90 to 0 and row 1 from 0 to 270.
double pieStartAngle(const QList<UsageContentTypeStat>& items, int index) {
    return sumUpTo(items, index) / total(items) * 360.0 - 90.0;
}

double pieEndAngle(const QList<UsageContentTypeStat>& items, int index) {
    return sumUpTo(items, qsizetype(index) + 1) / total(items) * 360.0 - 90.0;
}

// A slice from -90 to 0 becomes a Qt arc that starts at 90 and sweeps -90, the upper right
// quarter.
QPainterPath pieSlicePath(const QRectF& rect, double startAngle, double endAngle) {
    const QPointF centre = rect.center();
    const double radius = std::min(rect.width(), rect.height()) / 2.0;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.moveTo(centre);
    // Qt's angles grow counter-clockwise; ours grow clockwise on screen.
    path.arcTo(circle, -startAngle, -(endAngle - startAngle));
    path.closeSubpath();
    return path;
}

namespace {
// With a full height of 104 and a minimum of 12, a count of 5 out of 10 gives 52, while 1 out of
// 100 would give 1.04 and is raised to 12.
double barHeight(qint64 count, qint64 largestCount, double full, double minimum) {
    if (count < 1) {
        return minimum;
    }
    const double top = double(std::max<qint64>(largestCount, 1));
    return std::max(double(count) / top * full, minimum);
}
}  // namespace

double appBarHeight(qint64 count, qint64 largestCount) {
    return barHeight(count, largestCount, appBarMaxHeight, appBarMinHeight);
}

double hourBarHeight(qint64 count, qint64 largestCount) {
    return barHeight(count, largestCount, hourBarMaxHeight, hourBarMinHeight);
}

double columnWidth(double width, int columns, double spacing) {
    if (columns <= 0) {
        return 0;
    }
    // When the gaps alone exceed the width, as with 24 columns 6 apart in 100, the result is 0
    // instead of negative.
    return std::max(0.0, (width - spacing * (columns - 1)) / columns);
}

double appIconSide(double columnWidth) { return std::clamp(columnWidth, 0.0, 28.0); }

QString placeholderLetter(const QString& appName) {
    const QString name = appName.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // A grapheme can span several QChars, such as a letter with a combining accent, and cutting
    // after the first would split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

double metricGridWidth(double sectionWidth, double spacing) {
    return std::max(0.0, (sectionWidth - spacing) * 2.0 / 3.0);
}

double distributionCardWidth(double sectionWidth, double spacing) {
    return std::max(0.0, (sectionWidth - spacing) / 3.0);
}

}  // namespace UsageStatisticsChartGeometry
