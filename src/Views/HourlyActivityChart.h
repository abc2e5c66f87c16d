#pragma once

#include "Services/UsageHourStat.h"
#include "Utils/ColorScheme.h"
#include "Views/UsageBarChart.h"

#include <QList>

// Activity by hour of day: 24 bars labelled "0h" to "23h". No rows: "No Data".
class HourlyActivityChart : public UsageBarChart {
    Q_OBJECT
public:
    HourlyActivityChart(QList<UsageHourStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 156;
    static constexpr int columnSpacing = 6;

protected:
    qsizetype barCount() const override { return items_.size(); }
    qint64 barValue(qsizetype index) const override { return items_[index].count; }
    void paintBars(QPainter& painter, qint64 largest) override;

private:
    QList<UsageHourStat> items_;
};
