#pragma once

#include "Services/Store/UsageHourStat.h"
#include "Views/Statistics/UsageRowsBarChart.h"

// Activity by hour of day: 24 bars labelled "0h" to "23h". No rows: "No Data".
class HourlyActivityChart : public UsageRowsBarChart<UsageHourStat> {
    Q_OBJECT
public:
    HourlyActivityChart(QList<UsageHourStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 156;
    static constexpr int columnSpacing = 6;

protected:
    void paintBars(QPainter& painter, qint64 largest) override;
};
