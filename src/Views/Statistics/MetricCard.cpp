/*
 * Shows a single value in large type inside a StatsCard and refits its font whenever the card is
 * resized. The value label is created before the base class, which adopts it as its content, and
 * resizeEvent() gets it back through content().
 */
#include "Views/Statistics/MetricCard.h"

#include "Views/Statistics/UsageStatisticsColors.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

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
    // With the width hint ignored, a long value cannot force the card wider; the font shrinks
    // instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}
}  // namespace

MetricCard::MetricCard(const QString& title, const QString& value, ColorScheme scheme, QWidget* parent)
    : StatsCard(title, makeValueLabel(value), scheme, parent), value_(value) {
    setObjectName(QStringLiteral("MetricCard"));
}

// Scales in proportion: a text 400 wide at size 36 gets 18 in a width of 200. In a width of 100 it
// would get 9, so the floor of 14 applies.
int MetricCard::valuePixelSize(int textWidthAt36, int availableWidth) {
    if (textWidthAt36 <= availableWidth || textWidthAt36 <= 0) {
        return 36;
    }
    return std::max(14, int(36.0 * availableWidth / textWidthAt36));
}

void MetricCard::resizeEvent(QResizeEvent* event) {
    StatsCard::resizeEvent(event);
    // The cast holds because the constructor passes a QLabel as the content.
    auto* label = static_cast<QLabel*>(content());
    QFont font = label->font();
    // Measuring starts from 36 again, or a value shrunk once would never grow back.
    font.setPixelSize(36);
    const int full = QFontMetrics(font).horizontalAdvance(value_);
    font.setPixelSize(valuePixelSize(full, innerWidth()));
    label->setFont(font);
}
