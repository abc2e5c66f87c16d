/*
 * Paints a half-transparent black capsule, a white video symbol and the elided duration, in that
 * order, so that symbol and text lie on top.
 */
#include "Views/Cards/VideoDurationBadgeView.h"

#include "Utils/Images/SymbolImages.h"
#include "Views/Cards/CardPalette.h"
#include "Views/Cards/RoundedFillView.h"

#include <QFontMetricsF>
#include <QPainter>

void VideoDurationBadgeView::paint(QPainter& painter) const {
    painter.save();
    RoundedFillView(QColor(0, 0, 0, 102), m_frame.height() / 2, m_frame).paint(painter);  // a capsule
    // Made at the first paint and shared by all badges; a null image leaves the badge with its
    // text alone.
    static const QImage symbol = SymbolImages::image(QStringLiteral("video"), 10, QColor(Qt::white));
    if (!symbol.isNull()) {
        painter.drawImage(QRectF(m_frame.x() + 6, m_frame.y() + 7, 10, 10), symbol);
    }
    const QFont font = CardPalette::font(9, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF area = textRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(m_duration, Qt::ElideRight, area.width()));
    painter.restore();
}
