#pragma once

#include "Base/ColorScheme.h"

#include <QWidget>

class QPainter;

// What the statistics' bar charts share: a fixed height (20 points when there
// is nothing to show), any width down to none, and "No Data" in place of the
// bars when there are no rows.
class UsageBarChart : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    UsageBarChart(int preferredWidth, int chartHeight, ColorScheme scheme, QWidget* parent);

    ColorScheme scheme() const { return scheme_; }
    virtual qsizetype barCount() const = 0;
    virtual qint64 barValue(qsizetype index) const = 0;
    // Draws the bars (there is at least one); `largest` is the largest value.
    virtual void paintBars(QPainter& painter, qint64 largest) = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    int preferredWidth_;
    int chartHeight_;
    ColorScheme scheme_;
};
