/*
 * Turns tab frames and a pointer position into a drop slot or a tab. slotIndex() rebuilds the
 * slots through expandedSlotFrames() on each call, so nothing is cached and the answer follows the
 * current members. Raw slots are the strips between neighbouring frames; they are then enlarged
 * around their centres, which lets them overlap the tabs and each other, and the nearest centre
 * decides.
 */
#include "Views/Spaces/SpaceTabDragLayout.h"

#include <cmath>

namespace {

bool holdsPoint(const QRectF& rect, const QPointF& point) {
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}

// Expects b to the right of a; overlapping frames give width 0 instead of a negative one. A tab
// from 10 to 90 and one starting at 94 give a strip 4 wide at 90, which expanded() turns into 66
// to 118.
QRectF gap(const QRectF& a, const QRectF& b) {
    const qreal x = a.left() + a.width();
    return {x, std::min(a.top(), b.top()), std::max<qreal>(0, b.left() - x), std::max(a.height(), b.height())};
}

QRectF expanded(const QRectF& raw) {
    const qreal width = std::max(raw.width(), SpaceTabDragLayout::minimumSlotWidth);
    const qreal height = std::max(raw.height(), SpaceTabDragLayout::minimumSlotHeight);
    const QPointF centre = raw.center();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

}  // namespace

QMap<int, QRectF> SpaceTabDragLayout::expandedSlotFrames() const {
    QMap<int, QRectF> slots;
    const int n = int(visibleSpaces.size());
    const std::optional<QRectF> history =
        itemFrames.contains(historyClipSpaceID()) ? std::optional(itemFrames.value(historyClipSpaceID())) : std::nullopt;
    auto frame = [&](int k) -> std::optional<QRectF> {
        const QUuid id = visibleSpaces[k].id;
        return itemFrames.contains(id) ? std::optional(itemFrames.value(id)) : std::nullopt;
    };
    // No neighbour bounds this strip on the right, so its width is tabSpacing, plus the dragged
    // tab's width when the placeholder stands at k: a tab 80 wide gives 84.
    auto after = [&](const QRectF& a, int k) {
        const qreal width = draggedSpace && draggedSpace->placeholderIndex == k ? draggedSpace->frame.width() + tabSpacing
                                                                                : tabSpacing;
        return QRectF(a.left() + a.width(), a.top(), width, a.height());
    };
    for (int i = 0; i <= n; ++i) {
        std::optional<QRectF> raw;
        if (i == 0) {
            if (!history) {
                continue;
            }
            if (n > 0 && frame(0)) {
                raw = gap(*history, *frame(0));
            } else {
                raw = after(*history, 0);
            }
        } else if (i < n) {
            if (frame(i - 1) && frame(i)) {
                raw = gap(*frame(i - 1), *frame(i));
            }
        } else {
            // With no visible spaces the loop ends after i = 0, so n - 1 is never negative here.
            if (frame(n - 1)) {
                raw = after(*frame(n - 1), n);
            } else if (history) {
                // Without a frame for the last tab, the end slot falls back to the room beside
                // History.
                raw = after(*history, 0);
            }
        }
        if (raw) {
            slots.insert(i, expanded(*raw));
        }
    }
    return slots;
}

std::optional<ClipSpace> SpaceTabDragLayout::space(const QPointF& point, const QList<ClipSpace>& among) const {
    std::optional<ClipSpace> best;
    qreal bestX = 0;
    for (const ClipSpace& candidate : among) {
        if (candidate.id == historyClipSpaceID() || !itemFrames.contains(candidate.id)) {
            continue;
        }
        const QRectF frame = itemFrames.value(candidate.id);
        if (!holdsPoint(frame, point)) {
            continue;
        }
        if (!best || frame.left() < bestX) {
            best = candidate;
            bestX = frame.left();
        }
    }
    return best;
}

std::optional<int> SpaceTabDragLayout::slotIndex(const QPointF& point) const {
    std::optional<int> best;
    qreal bestDistance = 0;
    const QMap<int, QRectF> slots = expandedSlotFrames();
    for (auto it = slots.constBegin(); it != slots.constEnd(); ++it) {
        if (!holdsPoint(*it, point)) {
            continue;
        }
        const qreal distance = std::abs(point.x() - it->center().x());
        // Strictly less keeps the lower index when two centres are equally far away, since the map
        // iterates in ascending key order.
        if (!best || distance < bestDistance) {
            best = it.key();
            bestDistance = distance;
        }
    }
    return best;
}
