#include "Views/Cards/VideoDurationBadgeView.h"

#include "Utils/SymbolImages.h"
#include "Views/Cards/CardPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

void VideoDurationBadgeView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = m_frame.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(m_frame, radius, radius);
    painter.fillPath(capsule, QColor(0, 0, 0, 102));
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
