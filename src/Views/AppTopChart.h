#pragma once

#include "Services/UsageAppStat.h"
#include "Utils/ColorScheme.h"

#include <QList>
#include <QWidget>

// The ten applications most copied from (or pasted into) as bars: above each
// bar the application's icon (or its initial on a tile), below it the name and
// the count. The bars share the width and stand on one base line; at narrow
// widths the icons shrink to the column's width. No rows: "No Data".
class AppTopChart : public QWidget {
    Q_OBJECT
public:
    AppTopChart(QList<UsageAppStat> items, ColorScheme scheme, QWidget* parent = nullptr);

    static constexpr int chartHeight = 208;
    static constexpr int columnSpacing = 10;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UsageAppStat> items_;
    ColorScheme scheme_;
};
