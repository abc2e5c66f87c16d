#pragma once

#include <QPointF>
#include <QRectF>
#include <QUuid>

// The tab being dragged along the spaces bar: its space, its frame when the
// drag began (in the tab strip's coordinates), the pointer's offset from the
// drag's start and the drop position, an index into the visible spaces (0
// before the first, their count after the last).
struct DraggedSpaceState {
    QUuid id;
    QRectF frame;
    QPointF translation;
    int placeholderIndex = 0;

    bool operator==(const DraggedSpaceState&) const = default;
};
