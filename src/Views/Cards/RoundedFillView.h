/*
 * Holds a colour, a radius and a frame, all fixed at construction. A radius of half the frame's
 * height makes the capsule that the pill and duration badge draw.
 */
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A rounded rectangle filled with one colour.
class RoundedFillView {
public:
    RoundedFillView(QColor fillColor, double cornerRadius, QRectF frame)
        : m_fillColor(fillColor), m_cornerRadius(cornerRadius), m_frame(frame) {}
    QColor fillColor() const { return m_fillColor; }
    double cornerRadius() const { return m_cornerRadius; }
    QRectF frame() const { return m_frame; }
    void paint(QPainter& painter) const;

private:
    QColor m_fillColor;
    double m_cornerRadius;
    QRectF m_frame;
};
