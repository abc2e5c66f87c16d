/*
 * Paints a bar chart of app usage: one column per app, with the icon above the bar and the name
 * and count below it. paintBars() works out the geometry for the current width on each call and
 * goes through the inherited items_ in order, leaving bar heights to the geometry helpers and
 * icons to paintAppIcon(). Icon images are not kept in the chart, so a change of icon theme needs
 * only a repaint.
 */
#include "Views/Statistics/AppTopChart.h"

#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Localization/L10n.h"
#include "Views/Statistics/UsageStatisticsChartGeometry.h"
#include "Views/Statistics/UsageStatisticsChartPainting.h"
#include "Views/Statistics/UsageStatisticsColors.h"
#include "Views/Statistics/UsageStatisticsText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
namespace G = UsageStatisticsChartGeometry;
namespace C = UsageStatisticsColors;

// Falls through to a lettered tile when the app has no id or the provider returns a null image; in
// that case the painter is left with a changed font and pen.
void paintAppIcon(QPainter& painter, const QRectF& square, const UsageAppStat& app, ColorScheme scheme) {
    if (app.appId && !app.appId->isEmpty()) {
        const QImage icon = AppIconProvider::icon(*app.appId);
        if (!icon.isNull()) {
            // A 64 x 32 icon in a 28 square becomes 28 x 14, centred with 7 free above and below.
            const QSizeF fitted = QSizeF(icon.size()).scaled(square.size(), Qt::KeepAspectRatio);
            const QRectF target(square.center().x() - fitted.width() / 2, square.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, icon);
            return;
        }
    }
    QColor tile = C::primaryText(scheme);
    tile.setAlphaF(scheme == ColorScheme::dark ? 0.12f : 0.08f);
    painter.fillRect(square, tile);
    QFont font = painter.font();
    // The letter scales with the tile, 13 pixels at a side of 28, but never goes below 8: a side
    // of 14 gives 6 and is raised to 8.
    font.setPixelSize(std::max(8, int(13 * square.width() / 28.0)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(C::primaryText(scheme));
    painter.drawText(square, Qt::AlignCenter, G::placeholderLetter(app.appName));
}
}  // namespace

AppTopChart::AppTopChart(QList<UsageAppStat> items, ColorScheme scheme, QWidget* parent)
    : UsageRowsBarChart(std::move(items), 400, chartHeight, scheme, parent) {
    setObjectName(QStringLiteral("AppTopChart"));
    setMinimumWidth(0);
    // The icons are drawn from the provider on each paint.
    connect(&IconThemeFollower::shared(), &IconThemeFollower::changed, this, qOverload<>(&QWidget::update));
}

void AppTopChart::paintBars(QPainter& painter, qint64 largest) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont nameFont = painter.font();
    nameFont.setPixelSize(10);
    nameFont.setWeight(QFont::DemiBold);
    QFont countFont = nameFont;
    countFont.setWeight(QFont::Medium);
    const int lineHeight = QFontMetrics(nameFont).height();
    const double column = G::columnWidth(width(), int(items_.size()), columnSpacing);
    const double iconSide = G::appIconSide(column);
    const double base = height() - 2 * lineHeight - 2 * 8;  // bottom of the bars
    for (int i = 0; i < items_.size(); ++i) {
        const UsageAppStat& item = items_[i];
        const double x = i * (column + columnSpacing);
        const double barHeight = G::appBarHeight(item.count, largest);
        const QRectF bar(x, base - barHeight, column, barHeight);
        UsageStatisticsChartPainting::paintBar(painter, bar, 10);
        const QRectF icon(x + (column - iconSide) / 2, bar.top() - 8 - iconSide, iconSide, iconSide);
        paintAppIcon(painter, icon, item, scheme());

        const QRectF nameRect(x, base + 8, column, lineHeight);
        // Font and pen are set again for each column, because the lettered tile may have changed
        // both.
        painter.setFont(nameFont);
        painter.setPen(C::primaryText(scheme()));
        painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(nameFont).elidedText(item.appName, Qt::ElideRight, int(column)));
        const QRectF countRect(x, base + 8 + lineHeight + 8, column, lineHeight);
        painter.setFont(countFont);
        painter.setPen(C::secondaryText(scheme()));
        painter.drawText(countRect, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(countFont).elidedText(usageStatisticsCountText(item.count), Qt::ElideRight,
                                                            int(column)));
    }
}
