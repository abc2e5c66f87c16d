#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Storage/Clips/ModelContainer.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The read API of the views. Each instance holds one read-only connection and
// must be used from one thread (the views' main thread). Every call reads what
// is committed now; nothing is cached between calls. Listen to
// StoreChangeNotifier::committed to know when to read again.
//
// List calls return list rows: no byte fields and no files (blobsLoaded and
// filesLoaded are false), and of a long text only its first part
// (ClipRecordTable::prefixTextBytes; textIsPrefix says when it was cut), so a
// huge clip costs a list no more than a small one. Load the rest on demand
// with loadBlobs(), files(), preview() or record(). A failed read is logged
// and gives an empty result.
class ClipRecordQueries {
public:
    explicit ClipRecordQueries(std::shared_ptr<ModelContainer> container);
    ~ClipRecordQueries();

    // The history: clips whose hiddenInHistory is unset or false, newest
    // lastPasteAt first. limit < 0 lists all.
    QList<ClipRecord> history(int limit = -1, int offset = 0);
    qint64 historyCount();

    // A space's clips: by spaceAddedAt, then lastPasteAt, then createdAt, newest first.
    QList<ClipRecord> spaceRecords(const QUuid& spaceID, int limit = -1, int offset = 0);
    qint64 spaceRecordCount(const QUuid& spaceID);

    // The history's (or a space's) clips whose text, link title or source
    // application name contains the search text, ignoring case and accents:
    // the history's in its order, a space's newest lastPasteAt first.
    QList<ClipRecord> searchHistory(const QString& searchText, int limit = -1, int offset = 0);
    QList<ClipRecord> searchSpace(const QUuid& spaceID, const QString& searchText, int limit = -1, int offset = 0);

    // One clip with everything (byte fields, files with their covers, whole
    // texts): for pasting, copying and the detail view.
    std::optional<ClipRecord> record(const QUuid& id);
    // One clip as the detail views and the actions panel show it: byte fields
    // and files, of each text at most its first ClipRecordTable::headTextBytes
    // (textIsPrefix says when something was left out), so a clip of tens of
    // megabytes opens as fast as a small one.
    std::optional<ClipRecord> detail(const QUuid& id);
    // Reads one clip whole, like record(), on any thread: each call opens a
    // connection of its own. For the whole text of a long clip off the main thread.
    using WholeRecordReader = std::function<std::optional<ClipRecord>(const QUuid& id)>;
    WholeRecordReader wholeRecordReader() const;
    // One clip as a card draws it: byte fields and files, texts as in lists.
    std::optional<ClipRecord> preview(const QUuid& id);
    // One clip as a list row (cheap).
    std::optional<ClipRecord> recordRow(const QUuid& id);
    // Fills the byte fields of a list row.
    void loadBlobs(ClipRecord& record);
    // The files of a clip in their order; covers only when asked.
    QList<FileRecord> files(const QUuid& recordID, bool withVideoThumbnails = false);

    // Every user space by sortOrder, then createdAt, ascending, as the
    // interface shows it (spaceAsShown: an emoji icon is its first grapheme).
    QList<ClipSpace> spaces();
    std::optional<ClipSpace> space(const QUuid& id);

    // Every clip as list rows, unordered (developer windows).
    QList<ClipRecord> allRecords();

private:
    StoreDatabase* connection();

    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<StoreDatabase> m_db;
    int m_generation = 0;  // of the container when m_db was opened
};
