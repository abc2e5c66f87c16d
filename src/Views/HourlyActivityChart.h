#pragma once

#include "Services/UsageHourStat.h"
#include "Utils/ColorScheme.h"

#include <QList>
#include <QWidget>

// Activity by hour of day: 24 bars labelled "0h" to "23h". No rows: "No Data".
class HourlyActivityChart : public QWidget {
    Q_OBJECT
public:
    HourlyActivityChart(QList<UsageHourStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 156;
    static constexpr int columnSpacing = 6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UsageHourStat> items_;
    ColorScheme scheme_;
};
