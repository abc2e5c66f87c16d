#pragma once

#include "Models/ClipRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// Where the clips of a displayed list stand, to find which clip takes the
// selection when the selected one goes.
class ClipListNeighbours {
public:
    explicit ClipListNeighbours(const QList<ClipRecord>& displayed);

    // The displayed clip with that id, if it is listed.
    std::optional<ClipRecord> find(const QUuid& id) const;
    // The clip for a selected clip that left the list: the nearest one after
    // it in the order displayed before that is still listed, else the nearest
    // one before it; the first listed when it was not displayed before.
    std::optional<ClipRecord> replacementFor(const QUuid& selected, const QList<QUuid>& previousOrder) const;

    // The clip to select once `id` is deleted from `list`: the one after it,
    // else the one before it; none when it is not listed or is the only one.
    static std::optional<QUuid> afterDeleting(const QUuid& id, const QList<ClipRecord>& list);

private:
    const QList<ClipRecord>& displayed_;
    QHash<QUuid, qsizetype> positions_;
};
