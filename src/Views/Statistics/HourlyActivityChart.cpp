/*
 * Draws one bar and one hour label per row, in the order the rows come. The base class picks the
 * height, finds the largest count and calls paintBars() only when there are rows.
 */
#include "Views/Statistics/HourlyActivityChart.h"

#include "Utils/Localization/L10n.h"
#include "Views/Statistics/UsageStatisticsChartGeometry.h"
#include "Views/Statistics/UsageStatisticsChartPainting.h"
#include "Views/Statistics/UsageStatisticsColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace G = UsageStatisticsChartGeometry;
namespace C = UsageStatisticsColors;

HourlyActivityChart::HourlyActivityChart(QList<UsageHourStat> items, ColorScheme scheme, QWidget* parent)
    : UsageRowsBarChart(std::move(items), 700, chartHeight, scheme, parent) {
    setObjectName(QStringLiteral("HourlyActivityChart"));
}

void HourlyActivityChart::paintBars(QPainter& painter, qint64 largest) {
    const L10n& l10n = L10n::shared();
    QFont labelFont = painter.font();
    labelFont.setPixelSize(9);
    labelFont.setWeight(QFont::Medium);
    const int labelHeight = QFontMetrics(labelFont).height();
    // At the preferred width of 700, 24 rows get (700 - 23 * 6) / 24, about 23.4 each.
    const double column = G::columnWidth(width(), int(items_.size()), columnSpacing);
    // Room for the label and a gap of 6 is kept below the bars: with labels 11 high the base is at
    // 139, and the tallest bar of 124 still fits above it.
    const double base = height() - labelHeight - 6;
    painter.setFont(labelFont);
    for (int i = 0; i < items_.size(); ++i) {
        const double x = i * (column + columnSpacing);
        const double barHeight = G::hourBarHeight(items_[i].count, largest);
        const QRectF bar(x, base - barHeight, column, barHeight);
        UsageStatisticsChartPainting::paintBar(painter, bar, 8);
        painter.setPen(C::secondaryText(scheme()));
        // The label box reaches half the spacing beyond the bar on both sides, so neighbouring
        // boxes touch but do not overlap.
        painter.drawText(QRectF(x - columnSpacing / 2.0, base + 6, column + columnSpacing, labelHeight), Qt::AlignCenter,
                         l10n.text(QStringLiteral("usage_stats.value.hour"), QString::number(items_[i].hour)));
    }
}
