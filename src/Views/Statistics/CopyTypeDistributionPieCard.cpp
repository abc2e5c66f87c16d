/*
 * Stacks a ring of content types on a legend, all in the constructor; nothing updates later, so
 * new figures need a new card. The ring and the legend dots both take their colours from
 * piePalette() over the same rows, so row i has one colour in both places.
 */
#include "Views/Statistics/CopyTypeDistributionPieCard.h"

#include "Views/Statistics/PieChartView.h"
#include "Views/Statistics/UsageStatisticsChartGeometry.h"
#include "Views/Statistics/UsageStatisticsColors.h"
#include "Views/Statistics/UsageStatisticsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class Dot : public QWidget {
public:
    // The fixed size keeps the legend's layout from stretching the dot into an oval.
    Dot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

QLabel* legendText(const QString& text, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    return usageStatisticsLabel(text, 12, weight, colour, parent);
}
}  // namespace

CopyTypeDistributionPieCard::CopyTypeDistributionPieCard(QList<UsageContentTypeStat> items, ColorScheme scheme,
                                                         std::function<QString(ClipRecordType)> displayName,
                                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CopyTypeDistributionPieCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new PieChartView(items, scheme, this), 0, Qt::AlignHCenter);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(10);
    const QList<QColor> palette = UsageStatisticsChartGeometry::piePalette(items);
    const QColor primary = UsageStatisticsColors::primaryText(scheme);
    for (int i = 0; i < items.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(new Dot(palette.value(i), this));
        // Without a displayName the type's raw value is shown, since calling an empty
        // std::function would throw.
        line->addWidget(legendText(displayName ? displayName(items[i].contentType) : rawValue(items[i].contentType),
                                   QFont::DemiBold, primary, this));
        // The stretch holds the name at the left and pushes the count to the right edge, so the
        // counts line up at the right.
        line->addStretch(1);
        line->addWidget(legendText(usageStatisticsCountText(items[i].count), QFont::Medium, primary, this));
        legend->addLayout(line);
    }
    layout->addLayout(legend);
    // Spare height collects under the legend, so ring and legend stay together at the top of a
    // taller card.
    layout->addStretch(1);
}
