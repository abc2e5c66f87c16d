#include "Storage/Clips/ClipRecordSearchIndex.h"

#include "Models/ClipRecordAction.h"
#include "Storage/Clips/ClipRecordTable.h"

namespace ClipRecordSearchIndex {
namespace {

// The full-text table of the earlier form of the index, while it is emptied.
const char* const earlierTable = "ClipRecordSearchTextEarlier";

// The rowid is the clip's (ClipRecord's rowid); it is declared so that it is kept as it is.
const char* const createTextSQL =
    "CREATE TABLE ClipRecordSearchText(clip INTEGER PRIMARY KEY, text TEXT, linkTitle TEXT, sourceApp TEXT)";
// The folded texts are compared as they are: the tokenizer folds nothing more.
// Without positions or sizes: the table answers which clips hold a trigram,
// and nothing else. It stores no text of its own; a plain read of it (any
// SQLite client reading the whole store) shows the folded texts it was made
// from, as a contentless table could not.
const char* const createTrigramsSQL =
    "CREATE VIRTUAL TABLE ClipRecordSearchTrigrams USING fts5(text, linkTitle, sourceApp, "
    "content = 'ClipRecordSearchText', content_rowid = 'clip', "
    "tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0)";


struct Fields {
    std::optional<QString> text;
    std::optional<QString> linkTitle;
    std::optional<QString> sourceApp;

    qint64 size() const {
        return (text ? text->size() : 0) + (linkTitle ? linkTitle->size() : 0) + (sourceApp ? sourceApp->size() : 0);
    }
};

std::optional<QString> foldedField(const std::optional<QString>& field) {
    if (!field) return std::nullopt;
    return foldedForSearch(*field);
}

Fields folded(const std::optional<QString>& text, const std::optional<QString>& linkTitle,
              const std::optional<QString>& sourceApp) {
    return {text ? std::optional<QString>(foldedForSearch(indexedText(*text))) : std::nullopt, foldedField(linkTitle),
            foldedField(sourceApp)};
}

// What the trigram table is given for a folded field. Its tokenizer ends a
// text at U+0000, which therefore becomes U+0001; two U+0001 at the end give
// every character a trigram that starts with it (so that one or two characters
// can be looked up). The result only ever narrows clips down, so a U+0001 of
// the text itself being taken for one of these does no harm.
std::optional<QString> trigramForm(const std::optional<QString>& field) {
    if (!field) return std::nullopt;
    QString form = *field;
    form.replace(QChar(0), QChar(1));
    form += QChar(1);
    form += QChar(1);
    return form;
}

void addTrigrams(StoreDatabase& db, qint64 rowid, const Fields& f) {
    db.prepare("INSERT INTO ClipRecordSearchTrigrams(rowid, text, linkTitle, sourceApp) VALUES (?, ?, ?, ?)")
        .bind(1, rowid)
        .bind(2, trigramForm(f.text))
        .bind(3, trigramForm(f.linkTitle))
        .bind(4, trigramForm(f.sourceApp))
        .run();
}

// A contentless table forgets an entry when given the values it was written with.
void removeTrigrams(StoreDatabase& db, qint64 rowid, const Fields& f) {
    db.prepare("INSERT INTO ClipRecordSearchTrigrams(ClipRecordSearchTrigrams, rowid, text, linkTitle, sourceApp) "
               "VALUES ('delete', ?, ?, ?, ?)")
        .bind(1, rowid)
        .bind(2, trigramForm(f.text))
        .bind(3, trigramForm(f.linkTitle))
        .bind(4, trigramForm(f.sourceApp))
        .run();
}

std::optional<Fields> storedFields(StoreDatabase& db, qint64 rowid) {
    auto s = db.prepare("SELECT text, linkTitle, sourceApp FROM ClipRecordSearchText WHERE rowid = ?");
    s.bind(1, rowid);
    if (!s.step()) return std::nullopt;
    return Fields{s.optText(0), s.optText(1), s.optText(2)};
}

// Writes a clip's folded texts (a row left by a version that deleted the clip
// without it is replaced).
void storeFields(StoreDatabase& db, qint64 rowid, const Fields& f) {
    db.prepare("INSERT OR REPLACE INTO ClipRecordSearchText(clip, text, linkTitle, sourceApp) VALUES (?, ?, ?, ?)")
        .bind(1, rowid)
        .bind(2, f.text)
        .bind(3, f.linkTitle)
        .bind(4, f.sourceApp)
        .run();
}


void setTrigramsTo(StoreDatabase& db, qint64 rowid) {
    db.prepare("INSERT INTO PeluMetadata(key, value) VALUES ('searchTrigramsTo', ?) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, QString::number(rowid))
        .run();
}

QString sqlOf(StoreDatabase& db, const char* table) {
    auto s = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, QString::fromLatin1(table));
    return s.step() ? s.text(0) : QString();
}

}  // namespace

// The last rowid of ClipRecordSearchText that the trigram table covers: it
// holds the rows up to it and no other. None in a store whose index is being
// made anew (ensure() sets it).
std::optional<qint64> trigramsTo(StoreDatabase& db) {
    auto s = db.prepare("SELECT CAST(value AS INTEGER) FROM PeluMetadata WHERE key = 'searchTrigramsTo'");
    if (!s.step()) return std::nullopt;
    return s.int64(0);
}

void create(StoreDatabase& db) {
    db.exec(createTextSQL);
    db.exec(createTrigramsSQL);
    setTrigramsTo(db, 0);
    markComplete(db);
}

void ensure(StoreDatabase& db) {
    const QString textSQL = sqlOf(db, "ClipRecordSearchText");
    if (textSQL == QLatin1String(createTextSQL) &&
        sqlOf(db, "ClipRecordSearchTrigrams") == QLatin1String(createTrigramsSQL) && trigramsTo(db)) {
        return;
    }
    // None yet, or an earlier form of it: made anew and filled again. The
    // earlier full-text table that held the folded texts itself (then named
    // ClipRecordSearchText) is put aside, as dropping it whole would hold up
    // the start; the filling empties it (discardEarlier()).
    if (textSQL.startsWith(QLatin1String("CREATE VIRTUAL TABLE")) && sqlOf(db, earlierTable).isEmpty()) {
        db.exec("ALTER TABLE ClipRecordSearchText RENAME TO ClipRecordSearchTextEarlier");
    }
    db.exec("DROP TABLE IF EXISTS ClipRecordSearchText");
    db.exec("DROP TABLE IF EXISTS ClipRecordSearchTrigrams");
    db.prepare("DELETE FROM PeluMetadata WHERE key IN ('searchIndex', 'searchIndexFilledTo', 'searchTrigramsTo')").run();
    db.exec(createTextSQL);
    db.exec(createTrigramsSQL);
    setTrigramsTo(db, 0);
}

bool discardEarlier(StoreDatabase& db) {
    if (sqlOf(db, earlierTable).isEmpty()) return false;
    // Its two large tables lose some rows at a time: the texts, and the
    // segments of the full-text index (not its first records, which the table
    // reads when it is dropped). Then it is dropped.
    bool left = false;
    if (!sqlOf(db, "ClipRecordSearchTextEarlier_content").isEmpty()) {
        db.prepare("DELETE FROM ClipRecordSearchTextEarlier_content WHERE rowid IN "
                   "(SELECT rowid FROM ClipRecordSearchTextEarlier_content LIMIT 2000)")
            .run();
        left = left || db.changes() > 0;
    }
    if (!sqlOf(db, "ClipRecordSearchTextEarlier_data").isEmpty()) {
        db.prepare("DELETE FROM ClipRecordSearchTextEarlier_data WHERE rowid IN "
                   "(SELECT rowid FROM ClipRecordSearchTextEarlier_data WHERE rowid > 10 LIMIT 500)")
            .run();
        left = left || db.changes() > 0;
    }
    if (left) return true;
    try {
        db.exec("DROP TABLE ClipRecordSearchTextEarlier");
    } catch (const StoreError&) {
        // An SQLite that cannot open it any more: the emptied table stays.
    }
    return false;
}

bool isComplete(StoreDatabase& db) {
    auto s = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'searchIndex'");
    return s.step() && s.text(0) == QLatin1String("complete");
}

bool coversEveryClip(StoreDatabase& db) {
    // A clip added since has the highest rowid; one deleted leaves an entry more.
    auto clips = db.prepare("SELECT count(*), max(rowid) FROM ClipRecord");
    auto entries = db.prepare("SELECT count(*), max(rowid) FROM ClipRecordSearchText");
    return clips.step() && entries.step() && clips.int64(0) == entries.int64(0) &&
           clips.int64(1) == entries.int64(1);
}

void reopen(StoreDatabase& db) {
    db.prepare("DELETE FROM ClipRecordSearchText").run();
    db.prepare("INSERT INTO ClipRecordSearchTrigrams(ClipRecordSearchTrigrams) VALUES ('delete-all')").run();
    setTrigramsTo(db, 0);
    db.prepare("DELETE FROM PeluMetadata WHERE key IN ('searchIndex', 'searchIndexFilledTo')").run();
}

std::optional<qint64> backfillProgress(StoreDatabase& db) {
    auto s = db.prepare("SELECT value FROM PeluMetadata WHERE key = 'searchIndexFilledTo'");
    if (!s.step()) return std::nullopt;
    bool ok = false;
    const qint64 rowid = s.text(0).toLongLong(&ok);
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

void insert(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
            const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp) {
    const Fields f = folded(text, linkTitle, sourceApp);
    storeFields(db, rowid, f);
    const std::optional<qint64> covered = trigramsTo(db);
    if (!covered) return;
    if (rowid <= *covered) {
        // The rowid of a deleted clip taken again, below the batches.
        addTrigrams(db, rowid, f);
    } else if (rowid - *covered >= pendingBatch || f.size() >= pendingSize) {
        // (Not fewer clips wait than rowids were given out since the last batch.)
        indexPending(db);
    }
}

void write(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
           const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp) {
    const Fields f = folded(text, linkTitle, sourceApp);
    const std::optional<qint64> covered = trigramsTo(db);
    const bool inTrigrams = covered && rowid <= *covered;
    if (inTrigrams) {
        if (const std::optional<Fields> old = storedFields(db, rowid)) removeTrigrams(db, rowid, *old);
    }
    storeFields(db, rowid, f);
    if (inTrigrams) addTrigrams(db, rowid, f);
}

void erase(StoreDatabase& db, const QUuid& id) {
    qint64 rowid = 0;
    std::optional<Fields> old;
    {
        auto s = db.prepare(
            "SELECT x.clip, x.text, x.linkTitle, x.sourceApp FROM ClipRecord c "
            "JOIN ClipRecordSearchText x ON x.clip = c.rowid WHERE c.id = ?");
        s.bind(1, id);
        if (!s.step()) return;
        rowid = s.int64(0);
        old = Fields{s.optText(1), s.optText(2), s.optText(3)};
    }
    const std::optional<qint64> covered = trigramsTo(db);
    if (covered && rowid <= *covered) removeTrigrams(db, rowid, *old);
    db.prepare("DELETE FROM ClipRecordSearchText WHERE clip = ?").bind(1, rowid).run();
}

void indexPending(StoreDatabase& db) {
    const std::optional<qint64> covered = trigramsTo(db);
    if (!covered) return;
    std::vector<std::pair<qint64, Fields>> rows;
    {
        auto s = db.prepare(
            "SELECT clip, text, linkTitle, sourceApp FROM ClipRecordSearchText WHERE clip > ? ORDER BY clip");
        s.bind(1, *covered);
        while (s.step()) rows.emplace_back(s.int64(0), Fields{s.optText(1), s.optText(2), s.optText(3)});
    }
    if (rows.empty()) return;
    for (const auto& [rowid, f] : rows) addTrigrams(db, rowid, f);
    setTrigramsTo(db, rows.back().first);
}

QString indexedText(const QString& text) {
    // No UTF-16 unit takes more than three bytes of UTF-8, nor fewer than one:
    // the first prefixTextBytes bytes come from at most that many units.
    if (text.size() * 3 <= ClipRecordTable::prefixTextBytes) return text;
    qsizetype units = ClipRecordTable::prefixTextBytes;
    // A pair of surrogates is taken whole or not at all (a half alone would be written otherwise).
    if (text.size() > units && text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate()) --units;
    QByteArray bytes = QStringView(text).left(units).toUtf8();
    if (bytes.size() <= ClipRecordTable::prefixTextBytes && text.size() <= ClipRecordTable::prefixTextBytes) {
        return text;
    }
    // As a list row reads it: a character whose bytes were not all read is left out.
    if (bytes.size() > ClipRecordTable::prefixTextBytes) {
        bytes.truncate(ClipRecordTable::wholeCharacterBytes(bytes, ClipRecordTable::prefixTextBytes));
    }
    return QString::fromUtf8(bytes);
}


}  // namespace ClipRecordSearchIndex
