/*
 * Fills every other 4-point square. The counts truncate, so a frame 10 points wide gets 2 columns
 * and 2 bare points.
 */
#include "Views/Cards/MosaicBackgroundView.h"

#include <QPainter>

void MosaicBackgroundView::paint(QPainter& painter) const {
    const int columnCount = columns();
    const int rowCount = rows();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            if (isFilled(c, r)) {
                painter.fillRect(QRectF(m_frame.x() + 4 * c, m_frame.y() + 4 * r, 4, 4), m_fillColor);
            }
        }
    }
}
