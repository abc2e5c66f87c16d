/*
 * Finds the clip that takes over a selection, with a hash from clip id to list index so that each
 * step through an older order costs one lookup.
 */
#include "Views/Grid/ClipListNeighbours.h"

// Only a reference to the list is kept, so it must outlive this object and stay unchanged, or the
// stored indexes go stale.
ClipListNeighbours::ClipListNeighbours(const QList<ClipRecord>& displayed) : displayed_(displayed) {
    positions_.reserve(displayed.size());
    for (qsizetype i = 0; i < displayed.size(); ++i) {
        positions_.insert(displayed[i].id, i);
    }
}

std::optional<ClipRecord> ClipListNeighbours::find(const QUuid& id) const {
    if (const auto it = positions_.constFind(id); it != positions_.cend()) {
        return displayed_[it.value()];
    }
    return std::nullopt;
}

std::optional<ClipRecord> ClipListNeighbours::replacementFor(const QUuid& selected,
                                                             const QList<QUuid>& previousOrder) const {
    const qsizetype previousIndex = previousOrder.indexOf(selected);
    if (previousIndex < 0) {
        return displayed_.isEmpty() ? std::nullopt : std::optional<ClipRecord>(displayed_.first());
    }
    // From A, B, C, D with B selected and only A and D still listed, this passes C and returns D.
    for (qsizetype i = previousIndex + 1; i < previousOrder.size(); ++i) {
        if (std::optional<ClipRecord> record = find(previousOrder[i])) {
            return record;
        }
    }
    for (qsizetype i = previousIndex - 1; i >= 0; --i) {
        if (std::optional<ClipRecord> record = find(previousOrder[i])) {
            return record;
        }
    }
    return std::nullopt;
}

std::optional<QUuid> ClipListNeighbours::afterDeleting(const QUuid& id, const QList<ClipRecord>& list) {
    qsizetype k = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            k = i;
            break;
        }
    }
    if (k < 0 || list.size() == 1) {
        return std::nullopt;
    }
    // For the last clip k is at least 1, since a single-item list has returned above.
    return k + 1 < list.size() ? list[k + 1].id : list[k - 1].id;
}
