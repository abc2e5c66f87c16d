#pragma once

#include "Views/Statistics/StatsCard.h"

// A statistics card showing one large number or word.
class MetricCard : public StatsCard {
    Q_OBJECT
public:
    MetricCard(const QString& title, const QString& value, ColorScheme scheme, QWidget* parent = nullptr);

    QString value() const { return value_; }
    // The value's font size: 36, smaller when the value would not fit the card (at least 14).
    static int valuePixelSize(int textWidthAt36, int availableWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString value_;
};
