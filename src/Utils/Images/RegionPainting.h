#pragma once

#include <QPainter>
#include <QRegion>

// Qt's raster engine copies or blends an image a row at a time only while the
// painter's clip is one rectangle. A region of several (a repaint that reaches
// the rounded corners of a masked window is cut into a rectangle per row
// there) makes it fill span by span, and it hands every fill of more than
// about a hundred spans to the global thread pool, waking its threads and
// waiting for them: far dearer than the copy itself.
//
// Runs `paint` once per rectangle of `region`, clipped to that rectangle (the
// painter's own clip is replaced; the widget's system clip still applies), so
// that every copy of a kept image takes the plain path. A region of one
// rectangle is painted once, unclipped.
template <typename Paint>
void paintPerRectangle(QPainter& painter, const QRegion& region, Paint&& paint) {
    if (region.rectCount() <= 1) {
        paint(region.boundingRect());
        return;
    }
    for (const QRect& rect : region) {
        painter.save();
        painter.setClipRect(rect, Qt::ReplaceClip);
        paint(rect);
        painter.restore();
    }
}
