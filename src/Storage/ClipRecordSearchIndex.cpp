/*
 * Keeps a full-text table of folded clip fields under the clips' own rowids, and turns a search
 * text into the form that table can be asked with. Entries and search texts both go through
 * foldedForSearch(), so a match is a plain comparison. Two metadata keys hold the state:
 * searchIndex once the table is complete, searchIndexFilledTo while a fill is under way.
 * markComplete() replaces the second with the first; reopen() clears both, so that filling starts
 * over.
 */
#include "Storage/ClipRecordSearchIndex.h"

#include "Models/ClipRecordAction.h"
#include "Storage/ClipRecordTable.h"

namespace ClipRecordSearchIndex {
namespace {

// The folded texts are compared as they are: the tokenizer folds nothing more.
const char* const createSQL =
    "CREATE VIRTUAL TABLE ClipRecordSearchText USING fts5(text, linkTitle, sourceApp, "
    "tokenize = 'trigram case_sensitive 1', columnsize = 0)";

bool exists(StoreDatabase& db) {
    auto s = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ClipRecordSearchText'");
    return s.step() && s.int64(0) > 0;
}

// A missing field stays NULL in the index instead of becoming an empty text.
std::optional<QString> foldedField(const std::optional<QString>& field) {
    if (!field) return std::nullopt;
    return foldedForSearch(*field);
}

}  // namespace

void create(StoreDatabase& db) {
    db.exec(createSQL);
    markComplete(db);
}

// Adds no complete mark: a table created here is empty, and isComplete() has to stay false until
// markComplete() runs.
void ensure(StoreDatabase& db) {
    if (exists(db)) return;
    db.exec(createSQL);
}

bool isComplete(StoreDatabase& db) {
    auto s = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'searchIndex'");
    return s.step() && s.text(0) == QLatin1String("complete");
}

bool coversEveryClip(StoreDatabase& db) {
    // A clip added since has the highest rowid; one deleted leaves an entry more.
    auto clips = db.prepare("SELECT count(*), max(rowid) FROM ClipRecord");
    // FTS5 keeps the rows in this shadow table, whose id is the rowid. With clips 1 to 5 indexed,
    // losing clip 3 and gaining clip 6 unseen leaves five on both sides, but the highest are 6 and
    // 5.
    auto entries = db.prepare("SELECT count(*), max(id) FROM ClipRecordSearchText_content");
    return clips.step() && entries.step() && clips.int64(0) == entries.int64(0) &&
           clips.int64(1) == entries.int64(1);
}

void reopen(StoreDatabase& db) {
    // Entries of clips that still exist stay; write() replaces each one when the new fill reaches
    // it.
    db.prepare("DELETE FROM ClipRecordSearchText WHERE rowid NOT IN (SELECT rowid FROM ClipRecord)").run();
    db.prepare("DELETE FROM PeluMetadata WHERE key IN ('searchIndex', 'searchIndexFilledTo')").run();
}

std::optional<qint64> backfillProgress(StoreDatabase& db) {
    auto s = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'searchIndexFilledTo'");
    if (!s.step()) return std::nullopt;
    bool ok = false;
    const qint64 rowid = s.text(0).toLongLong(&ok);
    // A value that is not a whole number counts as no progress, like a missing key.
    return ok ? std::optional<qint64>(rowid) : std::nullopt;
}

void setBackfillProgress(StoreDatabase& db, qint64 rowid) {
    db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('searchIndexFilledTo', ?) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, QString::number(rowid))
        .run();
}

void markComplete(StoreDatabase& db) {
    db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('searchIndex', 'complete') "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .run();
    db.prepare("DELETE FROM PeluMetadata WHERE key = 'searchIndexFilledTo'").run();
}

void write(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
           const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp) {
    // Makes writing the same rowid again possible: a second INSERT alone would fail on the
    // existing rowid.
    db.prepare("DELETE FROM ClipRecordSearchText WHERE rowid = ?").bind(1, rowid).run();
    db.prepare("INSERT INTO ClipRecordSearchText(rowid, text, linkTitle, sourceApp) VALUES (?, ?, ?, ?)")
        .bind(1, rowid)
        .bind(2, text ? std::optional<QString>(foldedForSearch(indexedText(*text))) : std::nullopt)
        .bind(3, foldedField(linkTitle))
        .bind(4, foldedField(sourceApp))
        .run();
}

// The rowid is looked up through ClipRecord; once that row is gone, nothing is found and the entry
// stays.
void erase(StoreDatabase& db, const QUuid& id) {
    db.prepare("DELETE FROM ClipRecordSearchText WHERE rowid IN (SELECT rowid FROM ClipRecord WHERE id = ?)")
        .bind(1, id)
        .run();
}

QString indexedText(const QString& text) {
    // No UTF-16 unit takes more than three bytes of UTF-8.
    if (text.size() * 3 <= ClipRecordTable::prefixTextBytes) return text;
    // With a limit of 4 bytes, "aéé" takes 5 and is cut to "aé", 3 bytes, since the second é would
    // be split.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= ClipRecordTable::prefixTextBytes) return text;
    // As a list row reads it: a character whose bytes were not all read is left out.
    bytes.truncate(ClipRecordTable::wholeCharacterBytes(bytes, ClipRecordTable::prefixTextBytes));
    return QString::fromUtf8(bytes);
}

Query query(const QString& searchText) {
    Query q;
    q.folded = foldedForSearch(searchText);
    if (q.folded.isEmpty()) {
        q.kind = Query::Kind::everything;
    } else if (q.folded.contains(QChar(0))) {
        // Tested before the length, so even a single U+0000 gives nothing, not a substring search.
        q.kind = Query::Kind::nothing;
    } else if (q.folded.toUcs4().size() < 3) {
        // The trigram table finds nothing shorter than three characters.
        q.kind = Query::Kind::substring;
        q.value = q.folded;
    } else {
        // One quoted phrase: the text is data, whatever it holds (quotes doubled).
        q.kind = Query::Kind::phrase;
        // The text a"b becomes "a""b", which FTS5 reads as one phrase holding a single quote mark.
        q.value = QLatin1Char('"') + QString(q.folded).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                  QLatin1Char('"');
    }
    return q;
}

}  // namespace ClipRecordSearchIndex
