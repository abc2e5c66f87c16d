#pragma once

#include "Views/StatsCard.h"

// A statistics card showing one large number or word.
class MetricCard : public StatsCard {
    Q_OBJECT
public:
    MetricCard(const QString& title, const QString& value, ColorScheme scheme, QWidget* parent = nullptr);

    QString value() const { return value_; }

private:
    QString value_;
};
