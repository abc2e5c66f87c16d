/*
 * Paints a ring by drawing full pie slices and then covering their centre with a disc in the
 * card's colour. Angles, colours and slice shapes come from the geometry functions on each paint.
 */
#include "Views/Statistics/PieChartView.h"

#include "Views/Statistics/UsageStatisticsChartGeometry.h"
#include "Views/Statistics/UsageStatisticsColors.h"

#include <QPainter>

PieChartView::PieChartView(QList<UsageContentTypeStat> items, ColorScheme scheme, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), scheme_(scheme) {
    setObjectName(QStringLiteral("PieChartView"));
    setFixedSize(180, 180);
}

void PieChartView::paintEvent(QPaintEvent*) {
    namespace G = UsageStatisticsChartGeometry;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<QColor> palette = G::piePalette(items_);
    for (int i = 0; i < items_.size(); ++i) {
        const double start = G::pieStartAngle(items_, i);
        const double end = G::pieEndAngle(items_, i);
        // A row with a count of zero starts and ends at the same angle and draws nothing.
        if (end <= start) {
            continue;
        }
        painter.setBrush(palette.value(i, palette.value(0)));
        painter.drawPath(G::pieSlicePath(QRectF(rect()), start, end));
    }
    // The disc must come after the slices. It matches its surroundings only on a card painted with
    // the same cardBackground().
    painter.setBrush(UsageStatisticsColors::cardBackground(scheme_));
    painter.drawEllipse(QRectF(rect()).center(), 42, 42);
}
