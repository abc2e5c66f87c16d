/*
 * Answers reads of clips and spaces over a read-only connection that is opened at the first query
 * and then kept. A query gets it from connection() and passes it to guarded(), which runs one
 * table function in a transaction and turns a store error into a fallback value. Callers therefore
 * see an empty list, zero or no value both when nothing is there and when the read failed; only
 * the log tells the two apart. The container's generation decides when the kept connection has to
 * be replaced.
 */
#include "Storage/Clips/ClipRecordQueries.h"

#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Base/Logging.h"

PELU_LOGGING_CATEGORY(lcQueries, "clip-record-queries")

namespace {

constexpr ClipRecordTable::Texts kListTexts = ClipRecordTable::Texts::prefix;

// R comes from the fallback, so its type fixes what a query returns: hence qint64(0) and not a
// bare 0. `fn` runs inside the transaction and must not begin one itself, as SQLite does not nest
// BEGIN.
template <typename F, typename R>
R guarded(StoreDatabase* db, F&& fn, R fallback) {
    // No connection: connection() has already logged why.
    if (!db) return fallback;
    try {
        // One read transaction per call, so a call sees one committed state.
        db->prepare("BEGIN").run();
        R result = fn(*db);
        db->prepare("COMMIT").run();
        return result;
    } catch (const StoreError& error) {
        // BEGIN itself may have failed, or SQLite may have rolled back on its own; a ROLLBACK
        // would then be an error. After a failed read it is needed, or the next BEGIN on this kept
        // connection would fail.
        if (db->inTransaction()) {
            try {
                db->exec("ROLLBACK");
            } catch (const StoreError&) {
            }
        }
        qCWarning(lcQueries).noquote() << "❌ 读取存储失败:" << error.message();
        return fallback;
    }
}

}  // namespace

// Opens nothing yet. The container must not be null, since the first query dereferences it.
ClipRecordQueries::ClipRecordQueries(std::shared_ptr<ModelContainer> container) : m_container(std::move(container)) {}

ClipRecordQueries::~ClipRecordQueries() = default;

// The connection stays owned by m_db, and a later call may replace it, so the pointer is for
// immediate use only. After a failed open m_db is empty and the next query tries again.
StoreDatabase* ClipRecordQueries::connection() {
    if (m_db && m_generation != m_container->generation()) {
        // The store moved to memory: the file is left as it is.
        m_db->leaveFileUntouchedOnClose();
        m_db.reset();
    }
    if (!m_db) {
        // Noted before opening: should the generation change in between, the next call sees the
        // difference and reopens. Noted afterwards, an outdated connection could pass for a
        // current one.
        m_generation = m_container->generation();
        try {
            m_db = m_container->openConnection(StoreDatabase::Mode::ReadOnly);
        } catch (const StoreError& error) {
            qCWarning(lcQueries).noquote() << "❌ 打开只读连接失败:" << error.message();
            return nullptr;
        }
    }
    return m_db.get();
}

QList<ClipRecord> ClipRecordQueries::history(int limit, int offset) {
    return guarded(connection(), [&](StoreDatabase& db) { return ClipRecordTable::history(db, limit, offset, kListTexts); },
                   QList<ClipRecord>());
}

qint64 ClipRecordQueries::historyCount() {
    return guarded(connection(), [&](StoreDatabase& db) { return ClipRecordTable::historyCount(db); }, qint64(0));
}

QList<ClipRecord> ClipRecordQueries::spaceRecords(const QUuid& spaceID, int limit, int offset) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::inSpace(db, spaceID, limit, offset, kListTexts); },
                   QList<ClipRecord>());
}

qint64 ClipRecordQueries::spaceRecordCount(const QUuid& spaceID) {
    return guarded(connection(), [&](StoreDatabase& db) { return ClipRecordTable::spaceCount(db, spaceID); },
                   qint64(0));
}

// The search text is passed on as it was typed; nothing is folded or trimmed here.
QList<ClipRecord> ClipRecordQueries::searchHistory(const QString& searchText, int limit, int offset) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::searchHistory(db, searchText, limit, offset); },
                   QList<ClipRecord>());
}

QList<ClipRecord> ClipRecordQueries::searchSpace(const QUuid& spaceID, const QString& searchText, int limit,
                                                 int offset) {
    return guarded(
        connection(),
        [&](StoreDatabase& db) { return ClipRecordTable::searchSpace(db, spaceID, searchText, limit, offset); },
        QList<ClipRecord>());
}

// Names no Texts value, unlike the other single-clip reads, so fetch()'s default decides how much
// of the texts is read.
std::optional<ClipRecord> ClipRecordQueries::record(const QUuid& id) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::fetch(db, id, ClipRecordTable::Detail::full); },
                   std::optional<ClipRecord>());
}

std::optional<ClipRecord> ClipRecordQueries::detail(const QUuid& id) {
    return guarded(connection(),
                   [&](StoreDatabase& db) {
                       return ClipRecordTable::fetch(db, id, ClipRecordTable::Detail::full, ClipRecordTable::Texts::head);
                   },
                   std::optional<ClipRecord>());
}

ClipRecordQueries::WholeRecordReader ClipRecordQueries::wholeRecordReader() const {
    // Captures the container and not `this`, so the reader may outlive this object. Each call
    // opens a connection of its own and closes it on return, which keeps it apart from m_db but
    // costs an open every time.
    return [container = m_container](const QUuid& id) -> std::optional<ClipRecord> {
        ClipRecordQueries queries(container);
        return queries.record(id);
    };
}

std::optional<ClipRecord> ClipRecordQueries::preview(const QUuid& id) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::fetch(db, id, ClipRecordTable::Detail::full, kListTexts); },
                   std::optional<ClipRecord>());
}

// Reads as little of the texts as preview() does, but asks for the list row's detail instead of
// the full one.
std::optional<ClipRecord> ClipRecordQueries::recordRow(const QUuid& id) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::fetch(db, id, ClipRecordTable::Detail::listRow, kListTexts); },
                   std::optional<ClipRecord>());
}

// Fills the caller's record in place. A failure is logged but not reported to the caller.
void ClipRecordQueries::loadBlobs(ClipRecord& record) {
    guarded(connection(),
            [&](StoreDatabase& db) {
                ClipRecordTable::loadBlobs(db, record);
                // Only there because guarded() has to return a value; the result is ignored.
                return true;
            },
            false);
}

QList<FileRecord> ClipRecordQueries::files(const QUuid& recordID, bool withVideoThumbnails) {
    return guarded(connection(),
                   [&](StoreDatabase& db) { return ClipRecordTable::files(db, recordID, withVideoThumbnails); },
                   QList<FileRecord>());
}

QList<ClipSpace> ClipRecordQueries::spaces() {
    QList<ClipSpace> spaces =
        guarded(connection(), [&](StoreDatabase& db) { return ClipSpaceTable::all(db); }, QList<ClipSpace>());
    // Done after the transaction has ended, on the copies already read, so the store keeps the
    // spaces as they were saved.
    for (ClipSpace& space : spaces) space = spaceAsShown(std::move(space));
    return spaces;
}

std::optional<ClipSpace> ClipRecordQueries::space(const QUuid& id) {
    std::optional<ClipSpace> space = guarded(
        connection(), [&](StoreDatabase& db) { return ClipSpaceTable::fetch(db, id); }, std::optional<ClipSpace>());
    if (space) space = spaceAsShown(std::move(*space));
    return space;
}

// Takes no limit or offset: the whole result is held in memory at once, with the texts' prefixes
// only.
QList<ClipRecord> ClipRecordQueries::allRecords() {
    return guarded(connection(), [&](StoreDatabase& db) { return ClipRecordTable::all(db, kListTexts); }, QList<ClipRecord>());
}
