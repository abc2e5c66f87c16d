/*
 * Measures and draws a one-line capsule. The 16 points added to the width when measuring are the 8
 * taken off each side when painting, so text in a fitting frame is not elided.
 */
#include "Views/Cards/PillTextView.h"

#include "Views/Cards/RoundedFillView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QSizeF PillTextView::fittingSize() const {
    const QFontMetricsF metrics(m_font);
    return QSizeF(std::ceil(metrics.horizontalAdvance(m_text)) + 16,
                  std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()) + 8);
}

void PillTextView::paint(QPainter& painter) const {
    painter.save();
    RoundedFillView(m_fillColor, m_frame.height() / 2, m_frame).paint(painter);  // a capsule
    const QFontMetricsF metrics(m_font);
    const double h = metrics.height();
    // Centres the line vertically; a 24-point frame and a 16-point line leave 4 above and below.
    const QRectF area(m_frame.x() + 8, m_frame.y() + (m_frame.height() - h) / 2, m_frame.width() - 16, h);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_text, Qt::ElideRight, area.width()));
    painter.restore();
}
