#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// A colour swatch with its own radius per corner.
class VariableRoundedColorView {
public:
    struct Radii {
        double topLeft = 0;
        double topRight = 0;
        double bottomLeft = 0;
        double bottomRight = 0;
    };

    VariableRoundedColorView(QColor color, Radii radii, QRectF frame)
        : m_color(color), m_radii(radii), m_frame(frame) {}

    QColor color() const { return m_color; }
    Radii radii() const { return m_radii; }
    QRectF frame() const { return m_frame; }
    // The outline, each radius clamped to half the smaller side.
    QPainterPath path() const;
    void paint(QPainter& painter) const;

private:
    QColor m_color;
    Radii m_radii;
    QRectF m_frame;
};
