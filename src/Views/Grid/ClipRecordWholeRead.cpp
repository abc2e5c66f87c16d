#include "Views/Grid/ClipRecordWholeRead.h"

#include "Base/PoolCall.h"
#include "Storage/Clips/ClipRecordQueries.h"

#include <QObject>

namespace ClipRecordWholeRead {

void read(ClipRecordQueries& queries, const QUuid& id, QObject* context, Handler then) {
    // The beginning of each text is cheap: most clips are whole with it.
    std::optional<ClipRecord> head = queries.detail(id);
    if (!head || !head->textIsPrefix) {
        then(head);
        return;
    }
    PoolCall::run(
        context, [reader = queries.wholeRecordReader(), id] { return reader(id); },
        [then = std::move(then)](const std::optional<ClipRecord>& whole) { then(whole); });
}

}  // namespace ClipRecordWholeRead
