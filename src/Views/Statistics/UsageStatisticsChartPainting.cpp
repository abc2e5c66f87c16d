/*
 * Holds the drawing the bar charts have in common: the message for no rows and the bar itself.
 * Both functions draw with the caller's painter, and paintNoData() leaves its font and pen
 * changed.
 */
#include "Views/Statistics/UsageStatisticsChartPainting.h"

#include "Utils/Localization/L10n.h"
#include "Views/Statistics/UsageStatisticsColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace UsageStatisticsChartPainting {

void paintNoData(QPainter& painter, const QRect& area, ColorScheme scheme) {
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(UsageStatisticsColors::secondaryText(scheme));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, L10n::shared().text(QStringLiteral("usage_stats.no_data")));
}

void paintBar(QPainter& painter, const QRectF& bar, double maxRadius) {
    // The gradient spans the bar's own height, so a short bar also runs through both colours.
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    gradient.setColorAt(0, UsageStatisticsColors::barGradientBottom());
    gradient.setColorAt(1, UsageStatisticsColors::barGradientTop());
    QPainterPath shape;
    // A bar 20 wide and 8 high with a maximum radius of 8 gets 4, half its height.
    const double radius = std::min({maxRadius, bar.width() / 2, bar.height() / 2});
    shape.addRoundedRect(bar, radius, radius);
    painter.fillPath(shape, gradient);
}

}  // namespace UsageStatisticsChartPainting
