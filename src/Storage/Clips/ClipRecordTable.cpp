/*
 * Reads and writes clips in a SQLite store: one row per clip, with image bytes and file entries in
 * tables of their own. Reads go through one row reader that depends on a fixed column order, and
 * take the two long texts either whole or cut to a first part. Writers of the indexed fields
 * (text, link title, source app) also update the search index, keyed by the clip's rowid. A search
 * asks that index once it is complete, and until then tests the listed rows one by one. The index
 * is filled batch by batch, each call starting after the rowid that the last one returned.
 */
#include "Storage/Clips/ClipRecordTable.h"

#include "Models/ClipRecordAction.h"
#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/ClipRecordSearchLookup.h"
#include "Storage/Clips/ClipRecordTextPrefixReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

// The order is a contract: readRow reads these 23 columns by position from 0, bindColumns and
// insert bind them from 1, and PREFIX_COLUMNS must keep the same places. A new column has to be
// added in all of them, and it moves the rowid that the prefix reads expect at 23.
#define CLIP_COLUMNS                                                                                       \
    "id, type, createdAt, lastPasteAt, pasteCount, renderRevision, space, spaceAddedAt, hiddenInHistory, " \
    "sourceApp, sourceAppBundleId, text, textCount, imageHeight, imageWidth, imageFilePath, imageFormat, " \
    "richText, richTextFormat, color, colorFormat, linkTitle, linkFaviconFilePath"
// The same columns with the two texts replaced by their storage class (which
// SQLite answers without loading the value) and the rowid added, so that
// ClipRecordTextPrefixReader can read the first part of each text (it reads
// the columns 11, 17 and 23).
#define PREFIX_COLUMNS                                                                                     \
    "id, type, createdAt, lastPasteAt, pasteCount, renderRevision, space, spaceAddedAt, hiddenInHistory, " \
    "sourceApp, sourceAppBundleId, typeof(text), textCount, imageHeight, imageWidth, imageFilePath, "      \
    "imageFormat, typeof(richText), richTextFormat, color, colorFormat, linkTitle, linkFaviconFilePath, rowid"

// "SELECT <the columns `texts` reads> FROM ClipRecord <rest>", `rest` a
// literal: one statement for both reads (each text a constant, as the
// connection's statement cache wants).
#define SELECT_CLIPS(texts, rest)                                      \
    ((texts) != Texts::whole ? "SELECT " PREFIX_COLUMNS " FROM ClipRecord " rest \
                              : "SELECT " CLIP_COLUMNS " FROM ClipRecord " rest)

namespace ClipRecordTable {
namespace {

// NULL stays an absent value without asking `fromRaw`; any other value is returned as `fromRaw`
// maps it.
template <typename Enum, typename FromRaw>
std::optional<Enum> optEnum(const StoreStatement& stmt, int column, FromRaw fromRaw) {
    if (stmt.isNull(column)) return std::nullopt;
    return fromRaw(stmt.text(column));
}

// The write side of optEnum: an absent value stays absent rather than turning into some raw name.
template <typename Enum>
std::optional<QString> optRaw(const std::optional<Enum>& value) {
    if (!value) return std::nullopt;
    return rawValue(*value);
}

// Serves both column lists, as their first 23 places agree. Under PREFIX_COLUMNS the columns 11
// and 17 hold the result of typeof, such as "text" or "null", so `text` and `richText` are not
// usable until ClipRecordTextPrefixReader::fill has replaced them.
ClipRecord readRow(const StoreStatement& s) {
    ClipRecord r;
    r.id = s.uuid(0);
    // A type that names no kind (a damaged row) reads as text.
    r.type = clipRecordTypeFromRaw(s.text(1)).value_or(ClipRecordType::text);
    r.createdAt = s.dateTime(2);
    r.lastPasteAt = s.dateTime(3);
    r.pasteCount = s.int64(4);
    r.renderRevision = s.optInt64(5);
    r.space = s.optUuid(6);
    r.spaceAddedAt = s.optDateTime(7);
    r.hiddenInHistory = s.optBool(8);
    r.sourceApp = s.optText(9);
    r.sourceAppId = s.optText(10);
    r.text = s.optText(11);
    r.textCount = s.optInt64(12);
    r.imageHeight = s.optInt64(13);
    r.imageWidth = s.optInt64(14);
    r.imageFilePath = s.optText(15);
    r.imageFormat = optEnum<ImageFormat>(s, 16, [](const QString& t) { return imageFormatFromRaw(t); });
    r.richText = s.optText(17);
    r.richTextFormat = optEnum<RichTextFormat>(s, 18, [](const QString& t) { return richTextFormatFromRaw(t); });
    r.color = s.optText(19);
    r.colorFormat = optEnum<ColorFormat>(s, 20, [](const QString& t) { return colorFormatFromRaw(t); });
    r.linkTitle = s.optText(21);
    r.linkFaviconFilePath = s.optText(22);
    // The byte fields and files live in other tables. The two flags tell a reader that their
    // absence here means not read yet, not that the clip has none.
    r.blobsLoaded = false;
    r.filesLoaded = false;
    return r;
}

// Binds the columns after id (2..23) in CLIP_COLUMNS order.
void bindColumns(StoreStatement& s, const ClipRecord& r) {
    // Parameter numbers are readRow's column numbers plus one: `text` is column 11 there and
    // parameter 12 here. Parameter 1, the id, is left to the caller.
    s.bind(2, rawValue(r.type));
    s.bind(3, r.createdAt);
    s.bind(4, r.lastPasteAt);
    s.bind(5, r.pasteCount);
    s.bind(6, r.renderRevision);
    s.bind(7, r.space);
    s.bind(8, r.spaceAddedAt);
    s.bind(9, r.hiddenInHistory);
    s.bind(10, r.sourceApp);
    s.bind(11, r.sourceAppId);
    s.bind(12, r.text);
    s.bind(13, r.textCount);
    s.bind(14, r.imageHeight);
    s.bind(15, r.imageWidth);
    s.bind(16, r.imageFilePath);
    s.bind(17, optRaw(r.imageFormat));
    s.bind(18, r.richText);
    s.bind(19, optRaw(r.richTextFormat));
    s.bind(20, r.color);
    s.bind(21, optRaw(r.colorFormat));
    s.bind(22, r.linkTitle);
    s.bind(23, r.linkFaviconFilePath);
}

// The byte fields of a new clip, in a row of their own when it has any.
void insertBlobs(StoreDatabase& db, const ClipRecord& r) {
    // A clip without bytes gets no row; loadBlobs and imagesWithoutThumbnail treat a missing row
    // like one whose fields are NULL.
    if (!r.imageThumbnail && !r.linkImage && !r.linkFavicon) return;
    auto s = db.prepare(
        "INSERT INTO ClipRecordExternalData(record, imageThumbnail, linkImage, linkFavicon) VALUES (?, ?, ?, ?)");
    s.bind(1, r.id).bind(2, r.imageThumbnail).bind(3, r.linkImage).bind(4, r.linkFavicon).run();
}

// Binds a file's id, path, size, createdAt, isDirectory and videoMetadata as ?1 to ?6.
void bindFileColumns(StoreStatement& s, const FileRecord& f) {
    s.bind(1, f.id).bind(2, f.path).bind(3, f.size).bind(4, f.createdAt).bind(5, f.isDirectory).bind(6, f.videoMetadata);
}

// Makes the stored cover equal to the one in `f`. An absent cover deletes the row, so a FileRecord
// that was read without covers must not be passed here, or the stored cover is lost.
void writeFileThumbnail(StoreDatabase& db, const FileRecord& f) {
    if (!f.videoThumbnail) {
        db.prepare("DELETE FROM FileRecordExternalData WHERE file = ?").bind(1, f.id).run();
        return;
    }
    db.prepare("INSERT INTO FileRecordExternalData(file, videoThumbnail) VALUES (?, ?) "
               "ON CONFLICT(file) DO UPDATE SET videoThumbnail = excluded.videoThumbnail")
        .bind(1, f.id)
        .bind(2, *f.videoThumbnail)
        .run();
}

QList<ClipRecord> readAll(StoreStatement& s) {
    QList<ClipRecord> out;
    while (s.step()) out.append(readRow(s));
    return out;
}

// fill has to run before the next step, because it reads from the row the statement stands on. One
// reader serves all rows of the statement.
QList<ClipRecord> readAllPrefixed(StoreDatabase& db, StoreStatement& s, qint64 bytes) {
    ClipRecordTextPrefixReader texts(db, bytes);
    QList<ClipRecord> out;
    while (s.step()) {
        out.append(readRow(s));
        texts.fill(s, out.last());
    }
    return out;
}

// The rows of a statement of SELECT_CLIPS, read as `texts` says.
QList<ClipRecord> readClips(StoreDatabase& db, Texts texts, StoreStatement& s) {
    // This test must agree with the one in SELECT_CLIPS, and `texts` must be the value the
    // statement was built with. Otherwise typeof names would pass for texts, or the prefix reader
    // would look for a rowid column that was not selected.
    return texts != Texts::whole ? readAllPrefixed(db, s, textBytes(texts)) : readAll(s);
}

}  // namespace

void insert(StoreDatabase& db, const ClipRecord& r) {
    auto s = db.prepare("INSERT INTO ClipRecord(" CLIP_COLUMNS
                        ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, r.id);
    bindColumns(s, r);
    s.run();
    // The rowid is taken right after the clip's own INSERT: the inserts into the other tables
    // below would replace SQLite's last insert rowid with theirs.
    ClipRecordSearchIndex::insert(db, sqlite3_last_insert_rowid(db.handle()), r.text, r.linkTitle, r.sourceApp);
    insertBlobs(db, r);
    if (r.files) {
        // Positions count from 0 in list order, and files() sorts by them, so the list comes back
        // as it was given. An empty list writes no rows, just as an absent one does; loadFiles
        // tells the two apart by the clip's type.
        qint64 position = 0;
        for (const FileRecord& f : *r.files) {
            auto s = db.prepare("INSERT INTO FileRecord(id, path, size, createdAt, isDirectory, videoMetadata, record, "
                                "position) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            bindFileColumns(s, f);
            s.bind(7, r.id).bind(8, position++).run();
            if (f.videoThumbnail) writeFileThumbnail(db, f);
        }
    }
}

// The longest length up to `wanted` that does not cut a UTF-8 character in two. `bytes` must hold
// at least `wanted` bytes. For 61 C3 A9 and `wanted` 2, the last byte C3 starts a character of two
// bytes that would end at 3, so the result is 1; with `wanted` 3 the character fits and the result
// is 3.
qint64 wholeCharacterBytes(const QByteArray& bytes, qint64 wanted) {
    if (wanted <= 0) return 0;
    // Starts at the last wanted byte and steps back over continuation bytes (10xxxxxx), at most
    // three of them, as a UTF-8 character has no more.
    qint64 lead = wanted - 1;
    while (lead > 0 && wanted - lead < 4 && (uchar(bytes[lead]) & 0xC0) == 0x80) --lead;
    const uchar first = uchar(bytes[lead]);
    // A continuation byte still found here belongs to malformed data and counts as one byte, so
    // the cut then stays at `wanted`.
    const qint64 length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + length > wanted ? lead : wanted;
}

// The owning clip and the position are not written, so the file keeps its place in the list. Pass
// false for `writeVideoThumbnail` when `f` was read without covers; the stored cover is then left
// alone.
bool updateFile(StoreDatabase& db, const FileRecord& f, bool writeVideoThumbnail) {
    auto s = db.prepare(
        "UPDATE FileRecord SET path = ?2, size = ?3, createdAt = ?4, isDirectory = ?5, videoMetadata = ?6 WHERE id = ?1");
    bindFileColumns(s, f);
    s.run();
    // Asked before the cover is written, since changes() speaks of the latest statement. Leaving
    // here also keeps a cover from being stored for a file that has no row.
    if (db.changes() == 0) return false;
    if (writeVideoThumbnail) writeFileThumbnail(db, f);
    return true;
}

bool remove(StoreDatabase& db, const QUuid& id) {
    // The index entry goes first, while the clip's row still links this id to the rowid the index
    // uses. It also leaves the DELETE as the last statement, which is the one the result below
    // reports on.
    ClipRecordSearchIndex::erase(db, id);
    db.prepare("DELETE FROM ClipRecord WHERE id = ?").bind(1, id).run();
    return db.changes() > 0;
}

// Absent when no clip has the id. Without Detail::full the bytes and files are not read and both
// loaded flags stay false.
std::optional<ClipRecord> fetch(StoreDatabase& db, const QUuid& id, Detail detail, Texts texts) {
    auto s = db.prepare(SELECT_CLIPS(texts, "WHERE id = ?"));
    s.bind(1, id);
    QList<ClipRecord> rows = readClips(db, texts, s);
    if (rows.isEmpty()) return std::nullopt;
    std::optional<ClipRecord> record = std::move(rows.first());
    if (detail == Detail::full) {
        loadBlobs(db, *record);
        loadFiles(db, *record, true);
    }
    return record;
}

void loadBlobs(StoreDatabase& db, ClipRecord& r) {
    auto s = db.prepare("SELECT imageThumbnail, linkImage, linkFavicon FROM ClipRecordExternalData WHERE record = ?");
    s.bind(1, r.id);
    if (s.step()) {
        r.imageThumbnail = s.optBytes(0);
        r.linkImage = s.optBytes(1);
        r.linkFavicon = s.optBytes(2);
    } else {
        // Without a row the fields are cleared, so that a record loaded again does not keep bytes
        // that are gone from the store.
        r.imageThumbnail.reset();
        r.linkImage.reset();
        r.linkFavicon.reset();
    }
    r.blobsLoaded = true;
}

// Both forms of the statement yield the same seven columns, the cover being a constant NULL when
// it is not wanted, so one loop reads either.
QList<FileRecord> files(StoreDatabase& db, const QUuid& recordID, bool withVideoThumbnails) {
    // Without covers, their table is not read at all.
#define FILES_OF(cover, from) \
    "SELECT f.id, f.path, f.size, f.createdAt, f.isDirectory, f.videoMetadata, " cover " FROM " from \
    " WHERE f.record = ? ORDER BY f.position"
    auto s = db.prepare(
        withVideoThumbnails ? FILES_OF("x.videoThumbnail", "FileRecord f LEFT JOIN FileRecordExternalData x ON x.file = f.id")
                            : FILES_OF("NULL", "FileRecord f"));
#undef FILES_OF
    s.bind(1, recordID);
    QList<FileRecord> out;
    while (s.step()) {
        // The cover (column 6) comes before the metadata (column 5) in the constructor's
        // arguments.
        out.append(FileRecord(s.uuid(0), s.text(1), s.int64(2), s.dateTime(3), s.int64(4) != 0, s.optBytes(6),
                              s.optText(5)));
    }
    return out;
}

// File entries with a stored size of 0, each paired with its clip's id, those of the clip with the
// highest rowid first. The join drops entries whose clip no longer exists. Covers are not read, so
// a record from here must go back through updateFile with `writeVideoThumbnail` false.
QList<std::pair<QUuid, FileRecord>> filesSizedZero(StoreDatabase& db) {
    auto s = db.prepare(
        "SELECT f.record, f.id, f.path, f.size, f.createdAt, f.isDirectory, f.videoMetadata FROM FileRecord f "
        "JOIN ClipRecord c ON c.id = f.record WHERE f.size = 0 ORDER BY c.rowid DESC, f.position");
    QList<std::pair<QUuid, FileRecord>> out;
    while (s.step()) {
        out.append({s.uuid(0), FileRecord(s.uuid(1), s.text(2), s.int64(3), s.dateTime(4), s.int64(5) != 0,
                                          std::nullopt, s.optText(6))});
    }
    return out;
}

void loadFiles(StoreDatabase& db, ClipRecord& r, bool withVideoThumbnails) {
    // For a files or video clip an empty result is kept as an empty list, so "no entries" differs
    // from "this kind of clip has none".
    QList<FileRecord> list = files(db, r.id, withVideoThumbnails);
    // Only files and video clips own file entries; others keep `files` absent.
    if (list.isEmpty() && r.type != ClipRecordType::files && r.type != ClipRecordType::video)
        r.files.reset();
    else
        r.files = std::move(list);
    // A load without covers does not count as loaded: its records lack covers that the store may
    // hold.
    r.filesLoaded = withVideoThumbnails;
}

// IS NOT 1 also lets through clips whose flag is NULL, which a plain comparison would drop. The
// rowid settles equal paste times, so that pages do not overlap or skip clips. A negative `limit`
// means no limit to SQLite, which the searches rely on.
QList<ClipRecord> history(StoreDatabase& db, int limit, int offset, Texts texts) {
    auto s = db.prepare(
        SELECT_CLIPS(texts, "WHERE hiddenInHistory IS NOT 1 ORDER BY lastPasteAt DESC, rowid DESC LIMIT ? OFFSET ?"));
    s.bind(1, static_cast<qint64>(limit)).bind(2, static_cast<qint64>(offset));
    return readClips(db, texts, s);
}

// Must use the same condition as history(), or the count and the pages disagree.
qint64 historyCount(StoreDatabase& db) {
    auto s = db.prepare("SELECT count(*) FROM ClipRecord WHERE hiddenInHistory IS NOT 1");
    return s.step() ? s.int64(0) : 0;
}

// Clips hidden from the history are included. The time of adding leads the order here, unlike in
// searchSpace, which puts the last paste first.
QList<ClipRecord> inSpace(StoreDatabase& db, const QUuid& spaceID, int limit, int offset, Texts texts) {
    auto s = db.prepare(SELECT_CLIPS(
        texts, "WHERE space = ? ORDER BY spaceAddedAt DESC, lastPasteAt DESC, createdAt DESC, rowid DESC LIMIT ? OFFSET ?"));
    s.bind(1, spaceID).bind(2, static_cast<qint64>(limit)).bind(3, static_cast<qint64>(offset));
    return readClips(db, texts, s);
}

qint64 spaceCount(StoreDatabase& db, const QUuid& spaceID) {
    auto s = db.prepare("SELECT count(*) FROM ClipRecord WHERE space = ?");
    s.bind(1, spaceID);
    return s.step() ? s.int64(0) : 0;
}

// Hidden clips are left out, and the rows come in no promised order.
QList<ClipRecord> historyCreatedBefore(StoreDatabase& db, const QDateTime& cutoff, Texts texts) {
    auto s = db.prepare(SELECT_CLIPS(texts, "WHERE createdAt < ? AND hiddenInHistory IS NOT 1"));
    s.bind(1, cutoff);
    return readClips(db, texts, s);
}

void setHiddenInHistory(StoreDatabase& db, const QUuid& id, bool hidden) {
    db.prepare("UPDATE ClipRecord SET hiddenInHistory = ? WHERE id = ?").bind(1, hidden).bind(2, id).run();
}

// A NULL revision counts as 0, so the first bump gives 1. As part of the same UPDATE, the bump
// takes effect together with the change it announces.
#define BUMPED_REVISION "renderRevision = coalesce(renderRevision, 0) + 1"

// Turns the clip into a color and leaves its text in place. The search index needs no update, as
// neither the type nor the color is among its fields.
bool setColor(StoreDatabase& db, const QUuid& id, const QString& color) {
    db.prepare("UPDATE ClipRecord SET type = ?2, color = ?3, " BUMPED_REVISION " WHERE id = ?1")
        .bind(1, id)
        .bind(2, rawValue(ClipRecordType::color))
        .bind(3, color)
        .run();
    return db.changes() > 0;
}

// The plain text and its count stay as they were, and rich text is not an indexed field, so the
// index is not touched.
bool setRichText(StoreDatabase& db, const QUuid& id, const QString& richText, RichTextFormat format) {
    db.prepare("UPDATE ClipRecord SET type = ?2, richText = ?3, richTextFormat = ?4, " BUMPED_REVISION
               " WHERE id = ?1")
        .bind(1, id)
        .bind(2, rawValue(ClipRecordType::richText))
        .bind(3, richText)
        .bind(4, rawValue(format))
        .run();
    return db.changes() > 0;
}

// Makes the clip a link and replaces all its link data: an absent title, image or favicon path
// clears the stored one. False means that no clip has the id, and nothing is written then.
bool setLink(StoreDatabase& db, const QUuid& id, const std::optional<QString>& title,
             const std::optional<QByteArray>& image, const std::optional<QString>& faviconFilePath) {
    qint64 rowid = 0;
    bool titleKept = false;
    {
        // The titles are compared before the UPDATE, after which they would always be equal. IS
        // treats two NULLs as equal, where = would give NULL.
        auto row = db.prepare("SELECT rowid, linkTitle IS ?2 FROM ClipRecord WHERE id = ?1");
        row.bind(1, id).bind(2, title);
        if (!row.step()) return false;
        rowid = row.int64(0);
        titleKept = row.int64(1) != 0;
    }
    db.prepare("UPDATE ClipRecord SET type = ?2, linkTitle = ?3, linkFaviconFilePath = ?4, " BUMPED_REVISION
               " WHERE id = ?1")
        .bind(1, id)
        .bind(2, rawValue(ClipRecordType::link))
        .bind(3, title)
        .bind(4, faviconFilePath)
        .run();
    if (image) {
        // A new image also clears the favicon bytes of the former link. The image thumbnail in the
        // same row is not touched.
        db.prepare("INSERT INTO ClipRecordExternalData(record, linkImage) VALUES (?1, ?2) "
                   "ON CONFLICT(record) DO UPDATE SET linkImage = excluded.linkImage, linkFavicon = NULL")
            .bind(1, id)
            .bind(2, *image)
            .run();
    } else {
        db.prepare("UPDATE ClipRecordExternalData SET linkImage = NULL, linkFavicon = NULL WHERE record = ?")
            .bind(1, id)
            .run();
        // The statement above has just cleared the other two fields, so a row without a thumbnail
        // is empty and can go. The order matters: run first, this would miss nothing but could
        // delete no more than that test sees.
        db.prepare("DELETE FROM ClipRecordExternalData WHERE record = ? AND imageThumbnail IS NULL")
            .bind(1, id)
            .run();
    }
    // Of the indexed fields only the title can change here, so a kept title leaves the entry
    // valid. The fetch has to follow the UPDATE to see the new title.
    if (!titleKept) {
        // The index holds the first part of the text, as a list row reads it.
        const std::optional<ClipRecord> row = fetch(db, id, Detail::listRow, Texts::prefix);
        if (row) ClipRecordSearchIndex::write(db, rowid, row->text, row->linkTitle, row->sourceApp);
    }
    return true;
}

// Moves the clip within the history, which is sorted by this time. The render revision stays, as a
// paste does not change the clip's content.
bool recordPaste(StoreDatabase& db, const QUuid& id, const QDateTime& at) {
    db.prepare("UPDATE ClipRecord SET lastPasteAt = ?2, pasteCount = pasteCount + 1 WHERE id = ?1")
        .bind(1, id)
        .bind(2, at)
        .run();
    return db.changes() > 0;
}

// A clip has one space column, so this also takes it out of the space it was in. Its hidden flag
// is kept.
bool setSpace(StoreDatabase& db, const QUuid& id, const QUuid& spaceID, const QDateTime& addedAt) {
    db.prepare("UPDATE ClipRecord SET space = ?2, spaceAddedAt = ?3 WHERE id = ?1")
        .bind(1, id)
        .bind(2, spaceID)
        .bind(3, addedAt)
        .run();
    return db.changes() > 0;
}

// A clip that was hidden from the history while in a space becomes visible there again, since it
// would otherwise be in neither list. One with a space and the flag 1 ends with no space and 0;
// one already without a space keeps its 1.
bool leaveSpace(StoreDatabase& db, const QUuid& id, bool clearAddedAt) {
    // Every expression reads the row as it was before this statement.
    db.prepare("UPDATE ClipRecord SET "
               "hiddenInHistory = CASE WHEN space IS NOT NULL AND hiddenInHistory THEN 0 ELSE hiddenInHistory END, "
               "space = NULL, spaceAddedAt = CASE WHEN ?2 THEN NULL ELSE spaceAddedAt END WHERE id = ?1")
        .bind(1, id)
        .bind(2, clearAddedAt)
        .run();
    return db.changes() > 0;
}

bool bumpRenderRevision(StoreDatabase& db, const QUuid& id) {
    db.prepare("UPDATE ClipRecord SET " BUMPED_REVISION " WHERE id = ?").bind(1, id).run();
    return db.changes() > 0;
}

bool setImageThumbnail(StoreDatabase& db, const QUuid& id, const QByteArray& thumbnail) {
    // The bump doubles as the test that the clip exists; without it, the insert below could be
    // tried for an id that has no clip.
    if (!bumpRenderRevision(db, id)) return false;
    db.prepare("INSERT INTO ClipRecordExternalData(record, imageThumbnail) VALUES (?1, ?2) "
               "ON CONFLICT(record) DO UPDATE SET imageThumbnail = excluded.imageThumbnail")
        .bind(1, id)
        .bind(2, thumbnail)
        .run();
    return true;
}

// The left join finds both image clips without a bytes row and those whose row has no thumbnail.
// Clips without a file path are left out.
QList<std::pair<QUuid, QString>> imagesWithoutThumbnail(StoreDatabase& db) {
    auto s = db.prepare(
        "SELECT c.id, c.imageFilePath FROM ClipRecord c LEFT JOIN ClipRecordExternalData e ON e.record = c.id "
        "WHERE c.type = ?1 AND c.imageFilePath IS NOT NULL AND e.imageThumbnail IS NULL");
    s.bind(1, rawValue(ClipRecordType::image));
    QList<std::pair<QUuid, QString>> images;
    while (s.step()) images.append({s.uuid(0), s.text(1)});
    return images;
}

#undef BUMPED_REVISION

QList<ClipRecord> all(StoreDatabase& db, Texts texts) {
    auto s = db.prepare(SELECT_CLIPS(texts, ""));
    return readClips(db, texts, s);
}

namespace {

// Whether a list row read with prefix texts holds the folded search text in
// one of its fields (the index's test, for a store whose index is being filled).
bool rowMatches(const ClipRecord& r, const QString& folded) {
    // Each field is tested alone, so a match cannot run from one into the next: "ob" is not found
    // in the text "foo" with the title "bar". `folded` must already be folded; only the fields are
    // folded here.
    for (const std::optional<QString>* field : {&r.text, &r.linkTitle, &r.sourceApp}) {
        if (*field && foldedForSearch(**field).contains(folded)) return true;
    }
    return false;
}

// The offset is taken off before the limit applies: of 5 rows, limit 2 and offset 4 leave one. An
// offset past the end gives an empty list, and a negative limit keeps all that remain.
QList<ClipRecord> slice(QList<ClipRecord> rows, int limit, int offset) {
    if (offset > 0) rows.remove(0, std::min<qsizetype>(offset, rows.size()));
    if (limit >= 0 && rows.size() > limit) rows.resize(limit);
    return rows;
}

// The page counts matches, not tested rows, so `rows` has to be the whole list and not a page of
// it.
QList<ClipRecord> filtered(const QList<ClipRecord>& rows, const QString& folded, int limit, int offset) {
    QList<ClipRecord> out;
    for (const ClipRecord& r : rows) {
        if (rowMatches(r, folded)) out.append(r);
    }
    return slice(std::move(out), limit, offset);
}

// `rowids` must start at the first hit of the whole list, as `offset` is counted from there. For
// limit 20 and offset 40 it reads the entries 40 to 59.
QList<ClipRecord> rowsOf(StoreDatabase& db, const std::vector<qint64>& rowids, int limit, int offset) {
    QList<ClipRecord> out;
    ClipRecordTextPrefixReader texts(db);
    const qsizetype end = limit < 0 ? qsizetype(rowids.size()) : std::min<qsizetype>(rowids.size(), qsizetype(offset) + limit);
    for (qsizetype i = std::max(0, offset); i < end; ++i) {
        // One lookup per rowid keeps the order of the hits, which a single query over a set of
        // rowids would not promise.
        auto s = db.prepare("SELECT " PREFIX_COLUMNS " FROM ClipRecord WHERE rowid = ?");
        s.bind(1, rowids[size_t(i)]);
        // A rowid without a clip is passed over, so the page can be shorter than the limit.
        if (!s.step()) continue;
        out.append(readRow(s));
        texts.fill(s, out.last());
    }
    return out;
}

// A search of the clips that one list shows. `listed(limit, offset)` gives a
// page of them as list rows in the search's order (every clip for a text that
// folds to nothing, or to test one by one while the index is being filled);
// `hits(query, wanted)` the rowids the index finds.
template <typename Listed, typename Hits>
QList<ClipRecord> search(StoreDatabase& db, const QString& searchText, int limit, int offset, Listed&& listed,
                         Hits&& hits) {
    using Kind = ClipRecordSearchLookup::Query::Kind;
    const ClipRecordSearchLookup::Query q = ClipRecordSearchLookup::query(searchText);
    if (q.kind == Kind::nothing) return {};
    if (q.kind == Kind::everything) return listed(limit, offset);
    // An index still being filled would miss clips, so the whole list is read and tested instead,
    // and paged after that.
    if (!ClipRecordSearchIndex::isComplete(db)) return filtered(listed(-1, 0), q.folded, limit, offset);
    // The hits are counted from the start of the list, so those before the page are needed too:
    // limit 20 and offset 40 ask for 60.
    const qint64 wanted = limit < 0 ? -1 : qint64(std::max(0, offset)) + limit;
    return rowsOf(db, hits(q, wanted), limit, offset);
}

}  // namespace

// history() and historyHits give the same order, so results keep their places when the index
// becomes complete between two searches.
QList<ClipRecord> searchHistory(StoreDatabase& db, const QString& searchText, int limit, int offset) {
    return search(
        db, searchText, limit, offset, [&](int l, int o) { return history(db, l, o, Texts::prefix); },
        [&](const ClipRecordSearchLookup::Query& q, qint64 wanted) {
            return ClipRecordSearchLookup::historyHits(db, q, wanted);
        });
}

QList<ClipRecord> searchSpace(StoreDatabase& db, const QUuid& spaceID, const QString& searchText, int limit,
                              int offset) {
    const auto listed = [&](int l, int o) {
        // The whole space is read whatever page is asked for: inSpace sorts by the time of adding,
        // so its pages are not pages of the search's order.
        QList<ClipRecord> rows = inSpace(db, spaceID, -1, 0, Texts::prefix);
        // The sort must be stable: clips with equal paste times then stay in the space's order,
        // which is the order spaceHits promises.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ClipRecord& a, const ClipRecord& b) { return a.lastPasteAt > b.lastPasteAt; });
        return slice(std::move(rows), l, o);
    };
    return search(db, searchText, limit, offset, listed, [&](const ClipRecordSearchLookup::Query& q, qint64 wanted) {
        return ClipRecordSearchLookup::spaceHits(db, spaceID, q, wanted);
    });
}

// Indexes the next `batch` clips after `afterRowid` and returns the rowid to go on from, or
// nothing once the index is complete. With rowids 3, 7 and 9, a batch of 2 and no earlier index
// left, the calls return 7, then 9, then nothing. `batch` must not be 0, since reading no rows is
// taken as the end.
std::optional<qint64> backfillSearchIndex(StoreDatabase& db, qint64 afterRowid, int batch) {
    const bool earlierLeft = ClipRecordSearchIndex::discardEarlier(db);
    auto s = db.prepare("SELECT " PREFIX_COLUMNS " FROM ClipRecord WHERE rowid > ? ORDER BY rowid LIMIT ?");
    s.bind(1, afterRowid).bind(2, static_cast<qint64>(batch));
    ClipRecordTextPrefixReader texts(db);
    std::optional<qint64> last;
    // The rows are collected first, so the SELECT has been stepped to its end before the index is
    // written.
    std::vector<std::pair<qint64, ClipRecord>> rows;
    while (s.step()) {
        ClipRecord r = readRow(s);
        texts.fill(s, r);
        rows.emplace_back(s.int64(23), std::move(r));
    }
    for (const auto& [rowid, r] : rows) {
        ClipRecordSearchIndex::write(db, rowid, r.text, r.linkTitle, r.sourceApp);
        last = rowid;
    }
    // The batch goes into the trigram table at once (with any capture not in it yet).
    ClipRecordSearchIndex::indexPending(db);
    if (last) {
        // Stored after the entries are written and indexed, so the recorded progress does not run
        // ahead of them.
        ClipRecordSearchIndex::setBackfillProgress(db, *last);
    } else if (earlierLeft) {
        // Returning the same place makes the caller come again, and each call discards more; the
        // index is marked complete only when nothing earlier is left.
        return afterRowid;  // the earlier index is not gone yet
    } else {
        ClipRecordSearchIndex::markComplete(db);
    }
    return last;
}

}  // namespace ClipRecordTable
