#pragma once

#include "Views/Statistics/UsageBarChart.h"

#include <QList>

#include <utility>

// A bar chart of statistics rows, one bar for each row's `count`.
template <typename Row>
class UsageRowsBarChart : public UsageBarChart {
protected:
    UsageRowsBarChart(QList<Row> rows, int preferredWidth, int chartHeight, ColorScheme scheme, QWidget* parent)
        : UsageBarChart(preferredWidth, chartHeight, scheme, parent), items_(std::move(rows)) {}

    qsizetype barCount() const override { return items_.size(); }
    qint64 barValue(qsizetype index) const override { return items_[index].count; }

    QList<Row> items_;
};
