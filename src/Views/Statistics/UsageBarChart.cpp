/*
 * Decides size and empty state for the bar charts and leaves the drawing to subclasses. Each paint
 * asks barCount() and barValue() for the data, then hands the largest value to paintBars().
 */
#include "Views/Statistics/UsageBarChart.h"

#include "Views/Statistics/UsageStatisticsChartPainting.h"

#include <QPainter>

#include <algorithm>

UsageBarChart::UsageBarChart(int preferredWidth, int chartHeight, ColorScheme scheme, QWidget* parent)
    : QWidget(parent), preferredWidth_(preferredWidth), chartHeight_(chartHeight), scheme_(scheme) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize UsageBarChart::sizeHint() const { return QSize(preferredWidth_, barCount() == 0 ? 20 : chartHeight_); }

// The zero minimum width lets a layout squeeze the chart, while the height stays that of
// sizeHint().
QSize UsageBarChart::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void UsageBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qsizetype count = barCount();
    if (count == 0) {
        UsageStatisticsChartPainting::paintNoData(painter, rect(), scheme_);
        return;
    }
    // The result stays 0 when no value is positive, so paintBars() must not divide by it
    // unguarded.
    qint64 largest = 0;
    for (qsizetype i = 0; i < count; ++i) {
        largest = std::max(largest, barValue(i));
    }
    paintBars(painter, largest);
}
