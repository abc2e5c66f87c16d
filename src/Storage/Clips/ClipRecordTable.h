#pragma once

#include "Models/ClipRecord.h"
#include "Storage/Clips/StoreDatabase.h"

#include <QList>
#include <QUuid>

#include <optional>

// Row mapping of ClipRecord and its FileRecords. Every function runs on the
// given connection and throws StoreError; writers call them inside a transaction.
namespace ClipRecordTable {

enum class Detail {
    listRow,  // the row only: no byte fields, no files (blobsLoaded/filesLoaded false)
    full,     // the row, the byte fields and the files with their covers
};

// How much of `text` and `richText` a read takes. `prefix` reads at most
// prefixTextBytes of each (UTF-8, cut at a character boundary; textIsPrefix
// tells when something was left out) without loading the rest: what lists,
// cards and search need. `head` reads the same way at most headTextBytes: what
// the detail views and the actions panel show. Such records are never written back.
enum class Texts { whole, prefix, head };
// Cards show at most 4,096 characters; this holds that many even when every
// character takes four bytes in UTF-8.
constexpr qint64 prefixTextBytes = 64 * 1024;
// The detail shows at most 262,144 UTF-16 units, and no unit takes more than
// three bytes in UTF-8: this holds that many of any text.
constexpr qint64 headTextBytes = 1024 * 1024;
// How many bytes of each text a read of `texts` takes at most (none for whole).
constexpr qint64 textBytes(Texts texts) { return texts == Texts::head ? headTextBytes : prefixTextBytes; }
// How many of the first `wanted` bytes of UTF-8 `bytes` (which holds at least
// that many) hold whole characters: a character cut by the end is left out.
qint64 wholeCharacterBytes(const QByteArray& bytes, qint64 wanted);

// Inserts the clip, its byte fields and its files (in list order).
void insert(StoreDatabase& db, const ClipRecord& record);

// Deletes the clip; its files and byte fields go with it. False when there was none.
bool remove(StoreDatabase& db, const QUuid& id);

std::optional<ClipRecord> fetch(StoreDatabase& db, const QUuid& id, Detail detail = Detail::full,
                                Texts texts = Texts::whole);

// The history: clips not hidden from it, newest lastPasteAt first.
// A negative limit lists everything.
QList<ClipRecord> history(StoreDatabase& db, int limit = -1, int offset = 0, Texts texts = Texts::whole);
qint64 historyCount(StoreDatabase& db);

// A space's clips: newest spaceAddedAt, then lastPasteAt, then createdAt first.
QList<ClipRecord> inSpace(StoreDatabase& db, const QUuid& spaceID, int limit = -1, int offset = 0,
                          Texts texts = Texts::whole);
qint64 spaceCount(StoreDatabase& db, const QUuid& spaceID);

// The clips of the history (or of a space) whose text, link title or source
// application name contains the search text, ignoring case and accents, as
// list rows (Texts::prefix; the text is searched as far as such a row holds
// it). History hits come in history order, a space's newest lastPasteAt
// first (then in the space's order). A search text is only ever data.
QList<ClipRecord> searchHistory(StoreDatabase& db, const QString& searchText, int limit = -1, int offset = 0);
QList<ClipRecord> searchSpace(StoreDatabase& db, const QUuid& spaceID, const QString& searchText, int limit = -1,
                              int offset = 0);

// Fills the search index of a store written before it existed (or with an
// earlier form of it): indexes up to `batch` clips of rowid greater than
// `afterRowid` and returns the last rowid done, or none (and marks the index
// complete) once there is no clip left. Each call also empties a step of an
// earlier index put aside (`afterRowid` again while it is not gone).
std::optional<qint64> backfillSearchIndex(StoreDatabase& db, qint64 afterRowid, int batch);

// Every clip as list rows, in no particular order (for sweeps and erasures).
QList<ClipRecord> all(StoreDatabase& db, Texts texts = Texts::whole);

// History clips (not hidden) created strictly before the cut-off, as list rows.
QList<ClipRecord> historyCreatedBefore(StoreDatabase& db, const QDateTime& cutoff, Texts texts = Texts::whole);

// Sets only the history flag of one clip.
void setHiddenInHistory(StoreDatabase& db, const QUuid& id, bool hidden);

// Writes that change only their own columns of one clip, so that two writers
// changing different things of a clip (an enrichment and a move to a space)
// never undo each other, and a long text is never read or written again.
// Each returns false when there is no such clip. The three conversions raise
// renderRevision by one.
bool setColor(StoreDatabase& db, const QUuid& id, const QString& color);
bool setRichText(StoreDatabase& db, const QUuid& id, const QString& richText, RichTextFormat format);
// Type link with this title, preview and favicon file; the stored favicon
// bytes are cleared, an image thumbnail stays. The search index follows the title.
bool setLink(StoreDatabase& db, const QUuid& id, const std::optional<QString>& title,
             const std::optional<QByteArray>& image, const std::optional<QString>& faviconFilePath);
// lastPasteAt = `at`, pasteCount one more.
bool recordPaste(StoreDatabase& db, const QUuid& id, const QDateTime& at);
// Files the clip into a space at `addedAt`.
bool setSpace(StoreDatabase& db, const QUuid& id, const QUuid& spaceID, const QDateTime& addedAt);
// Takes the clip out of its space (spaceAddedAt too when `clearAddedAt`). A
// clip that was hidden from the history comes back to it, as it would be
// listed nowhere else.
bool leaveSpace(StoreDatabase& db, const QUuid& id, bool clearAddedAt);
bool bumpRenderRevision(StoreDatabase& db, const QUuid& id);
// The card thumbnail of an image clip, made after the clip was kept; raises
// renderRevision by one.
bool setImageThumbnail(StoreDatabase& db, const QUuid& id, const QByteArray& thumbnail);
// The image clips kept without their card thumbnail (its making was cut short
// by the end of the process), with their files.
QList<std::pair<QUuid, QString>> imagesWithoutThumbnail(StoreDatabase& db);

// The file entries stored with size 0 (a measuring that the end of the
// process cut short leaves them so, as it does an empty file), each with its
// clip's id: newest clip first, a clip's entries in their order, no covers.
QList<std::pair<QUuid, FileRecord>> filesSizedZero(StoreDatabase& db);

// The files of a clip in their order; covers only when asked.
QList<FileRecord> files(StoreDatabase& db, const QUuid& recordID, bool withVideoThumbnails = false);

// Loads the byte fields (and, when asked, the files) into a list-row record.
void loadBlobs(StoreDatabase& db, ClipRecord& record);
void loadFiles(StoreDatabase& db, ClipRecord& record, bool withVideoThumbnails = true);

// Updates one file's columns (and its cover when given). False when it does not exist.
bool updateFile(StoreDatabase& db, const FileRecord& file, bool writeVideoThumbnail);

}  // namespace ClipRecordTable
