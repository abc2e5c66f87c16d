/*
 * Builds a large, accent-coloured label from the value, hands it to StatsCard as the card's
 * content and keeps the text for value().
 */
#include "Views/MetricCard.h"

#include "Views/UsageStatisticsColors.h"

#include <QLabel>

namespace {
QLabel* makeValueLabel(const QString& value) {
    auto* label = new QLabel(value);
    label->setObjectName(QStringLiteral("MetricValue"));
    QFont font = label->font();
    font.setPixelSize(36);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, UsageStatisticsColors::dataAccent());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(0);
    // Ignored makes the layout disregard the label's preferred width, so a long value does not
    // force the card to grow wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}
}  // namespace

MetricCard::MetricCard(const QString& title, const QString& value, ColorScheme scheme, QWidget* parent)
    : StatsCard(title, makeValueLabel(value), scheme, parent), value_(value) {
    setObjectName(QStringLiteral("MetricCard"));
}
