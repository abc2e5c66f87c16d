#pragma once

#include "Models/ClipRecord.h"

#include <QUuid>

#include <functional>
#include <optional>

class ClipRecordQueries;
class QObject;

// Hands the clip as the store holds it now, whole, to what pastes or copies it.
// A clip whose texts fit in the first ClipRecordTable::headTextBytes is read
// here and handed over at once; a longer one (a single line of tens of
// megabytes takes seconds to read and decode) is read whole on a worker
// thread, through a connection of its own, and handed over on `context`'s
// thread when it is read, unless `context` is gone by then. A clip that is no
// longer stored is handed over as nothing.
namespace ClipRecordWholeRead {

using Handler = std::function<void(const std::optional<ClipRecord>&)>;
void read(ClipRecordQueries& queries, const QUuid& id, QObject* context, Handler then);

}  // namespace ClipRecordWholeRead
