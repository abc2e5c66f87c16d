#pragma once

#include "Services/UsageAppStat.h"
#include "Utils/ColorScheme.h"
#include "Views/UsageBarChart.h"

#include <QList>

// The ten applications most copied from (or pasted into) as bars: above each
// bar the application's icon (or its initial on a tile), below it the name and
// the count. The bars share the width and stand on one base line; at narrow
// widths the icons shrink to the column's width. No rows: "No Data".
class AppTopChart : public UsageBarChart {
    Q_OBJECT
public:
    AppTopChart(QList<UsageAppStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 208;
    static constexpr int columnSpacing = 10;

protected:
    qsizetype barCount() const override { return items_.size(); }
    qint64 barValue(qsizetype index) const override { return items_[index].count; }
    void paintBars(QPainter& painter, qint64 largest) override;

private:
    QList<UsageAppStat> items_;
};
