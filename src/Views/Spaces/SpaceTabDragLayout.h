#pragma once

#include "Models/ClipSpace.h"
#include "Views/Spaces/DraggedSpaceState.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>

// The geometry of a tab reorder drag, built afresh from the bar's state: which
// tab lies under a point and which drop slot (a gap between two tabs, widened
// to at least 52 x 36 points) lies under the pointer. Slot i stands for
// inserting before visible space i; the last one for inserting at the end.
struct SpaceTabDragLayout {
    QList<ClipSpace> visibleSpaces;
    QHash<QUuid, QRectF> itemFrames;
    std::optional<DraggedSpaceState> draggedSpace;

    static constexpr qreal minimumSlotWidth = 52;
    static constexpr qreal minimumSlotHeight = 36;
    static constexpr qreal tabSpacing = 4;

    // Slot index to rectangle; an index whose neighbouring frames are unknown has none.
    QMap<int, QRectF> expandedSlotFrames() const;
    // The space tab (never History) whose frame holds the point; the leftmost
    // of several, the earlier in the list between equals. Minimum edges
    // belong to a frame, maximum edges do not.
    std::optional<ClipSpace> space(const QPointF& point, const QList<ClipSpace>& among) const;
    // The slot under the point whose centre is horizontally nearest to it.
    std::optional<int> slotIndex(const QPointF& point) const;
};
