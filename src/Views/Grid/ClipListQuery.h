#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"

#include <QList>
#include <QString>

class ClipRecordQueries;

// Which clips the panel's list shows: the history or a space of the user's,
// narrowed by the search text. It reads them from the store and words the
// list when it is empty.
struct ClipListQuery {
    ClipSpace space;
    QString searchText;

    bool isHistory() const;
    // At most `count` clips, newest first; while searching a space, the hits
    // come newest paste first.
    QList<ClipRecord> read(ClipRecordQueries& store, int count) const;
    // What an empty list says, in the language shown now.
    QString emptyMessage() const;
};
