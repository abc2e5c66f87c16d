#pragma once

#include "Storage/StoreDatabase.h"

#include <QString>

#include <optional>

// The store's search index of clips: one row per clip (keyed by the clip's
// rowid) holding the folded forms (foldedForSearch) of the fields a search
// looks at: the first part of the text as lists read it, the link title and
// the source application name. A trigram full-text table finds texts of three
// or more characters; shorter ones are looked up in its stored folded columns.
//
// ClipRecordTable keeps the index in step with every insert, update and
// delete. A store written before the index existed gets the table when it is
// opened and is filled by ClipRecordTable::backfillSearchIndex() in the
// background; until that has run to
// its end, searches read the clips themselves (isComplete()).
namespace ClipRecordSearchIndex {

// Creates the table (an empty store: marked complete at once).
void create(StoreDatabase& db);
// Adds the table to a store that has none; it is filled afterwards.
void ensure(StoreDatabase& db);
bool isComplete(StoreDatabase& db);

// Whether the index lists as many clips as the store holds, up to the newest.
// Not so when a version from before the index added or deleted clips after it
// was filled (what such a version changes in a clip is not seen): the index is
// then filled again (reopen() drops its entries of clips that are gone and
// marks it as not complete).
bool coversEveryClip(StoreDatabase& db);
void reopen(StoreDatabase& db);

// How far the filling of an older store's index got (the last rowid done), so
// that the next start goes on from there.
std::optional<qint64> backfillProgress(StoreDatabase& db);
void setBackfillProgress(StoreDatabase& db, qint64 rowid);

// Marks the index as holding every clip (ClipRecordTable::backfillSearchIndex
// calls it once it has gone through the store).
void markComplete(StoreDatabase& db);

// Writes the folded fields of the clip with this rowid (replacing what was there).
void write(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
           const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp);
// Removes the entry of the clip with this id (before its row goes).
void erase(StoreDatabase& db, const QUuid& id);

// The part of a text the index holds: what a list row reads of it (the first
// ClipRecordTable::prefixTextBytes of UTF-8, cut at a character boundary).
QString indexedText(const QString& text);

// How a search text is looked up, after folding.
struct Query {
    enum class Kind {
        everything,  // the folded text is empty: every clip matches
        nothing,     // it cannot occur in a field (it holds U+0000)
        phrase,      // `value` is a full-text phrase (three characters or more)
        substring,   // `value` is the folded text, looked for in the stored columns
    };
    Kind kind = Kind::everything;
    QString folded;
    QString value;
};
Query query(const QString& searchText);

}  // namespace ClipRecordSearchIndex
