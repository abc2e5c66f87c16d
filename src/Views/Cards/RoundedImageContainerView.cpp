/*
 * Draws an image through a rounded clip, then the optional border on top.
 */
#include "Views/Cards/RoundedImageContainerView.h"

#include <QPainter>
#include <QPainterPath>

void RoundedImageContainerView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(m_frame, m_cornerRadius, m_cornerRadius);
    painter.setClipPath(shape, Qt::IntersectClip);
    m_image.paint(painter);
    if (m_borderColor) {
        // The border lies inside the frame, as a layer border does.
        painter.setPen(QPen(*m_borderColor, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-point pen is centred on its path, so the half-point inset keeps the whole stroke
        // inside the frame; the radius shrinks equally to stay concentric.
        painter.drawRoundedRect(m_frame.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius - 0.5, m_cornerRadius - 0.5);
    }
    painter.restore();
}
