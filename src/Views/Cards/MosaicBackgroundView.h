#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The checkerboard of 4-point squares behind images; the top-left square is empty.
class MosaicBackgroundView {
public:
    MosaicBackgroundView(QRectF frame, ColorScheme scheme)
        : m_frame(frame), m_fillColor(scheme == ColorScheme::light ? QColor(0, 0, 0, 15) : QColor(255, 255, 255, 15)) {}

    double squareSize() const { return 4; }
    QColor fillColor() const { return m_fillColor; }
    QRectF frame() const { return m_frame; }
    int columns() const { return int(m_frame.width() / 4); }
    int rows() const { return int(m_frame.height() / 4); }
    // Whether the square at a column and row is filled.
    static bool isFilled(int column, int row) { return (column + row) % 2 == 1; }

    void paint(QPainter& painter) const;

private:
    QRectF m_frame;
    QColor m_fillColor;
};
