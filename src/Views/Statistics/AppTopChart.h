#pragma once

#include "Services/Store/UsageAppStat.h"
#include "Views/Statistics/UsageRowsBarChart.h"

// The ten applications most copied from (or pasted into) as bars: above each
// bar the application's icon (or its initial on a tile), below it the name and
// the count. The bars share the width and stand on one base line; at narrow
// widths the icons shrink to the column's width. No rows: "No Data".
class AppTopChart : public UsageRowsBarChart<UsageAppStat> {
    Q_OBJECT
public:
    AppTopChart(QList<UsageAppStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 208;
    static constexpr int columnSpacing = 10;

protected:
    void paintBars(QPainter& painter, qint64 largest) override;
};
