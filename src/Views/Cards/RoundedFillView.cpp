/*
 * Fills an antialiased rounded rectangle and restores the painter, so the caller's render hints
 * survive the call.
 */
#include "Views/Cards/RoundedFillView.h"

#include <QPainter>
#include <QPainterPath>

void RoundedFillView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(m_frame, m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, m_fillColor);
    painter.restore();
}
