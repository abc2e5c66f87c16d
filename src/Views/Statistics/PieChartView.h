#pragma once

#include "Services/Store/UsageContentTypeStat.h"
#include "Base/ColorScheme.h"

#include <QList>
#include <QWidget>

// The ring of copied content types: one slice per row in the row's palette
// colour, clockwise from twelve o'clock, with an 84-point hole in the card's colour.
class PieChartView : public QWidget {
    Q_OBJECT
public:
    PieChartView(QList<UsageContentTypeStat> items, ColorScheme scheme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UsageContentTypeStat> items_;
    ColorScheme scheme_;
};
