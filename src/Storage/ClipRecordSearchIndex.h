#pragma once

#include "Storage/StoreDatabase.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The store's search index of clips, in two tables.
//
// ClipRecordSearchText has one row per clip (keyed by the clip's rowid) with
// the folded forms (foldedForSearch) of the fields a search looks at: the
// first part of the text as lists read it, the link title and the source
// application name. A search compares the search text with these, and with
// nothing else: they alone decide what it finds.
//
// ClipRecordSearchTrigrams, a contentless full-text table with SQLite's
// trigram tokenizer that keeps no positions (detail=none), only tells which
// clips may hold a text: every clip that holds it has all of its trigrams
// (or, for one or two characters, a trigram that starts with it), and the
// clips it names are then checked against ClipRecordSearchText. It covers the
// rows of ClipRecordSearchText up to a rowid (the metadata's
// searchTrigramsTo); the clips added after it (the newest few) are added to it
// in batches, so that a capture does not pay for a full-text write of its own,
// and a search reads those few clips' texts itself.
//
// ClipRecordTable keeps both in step with every insert, update and delete. A
// store written before the index existed (or with an earlier form of it) gets
// the tables when it is opened and is filled by
// ClipRecordTable::backfillSearchIndex() in the background; until that has
// run to its end, searches read the clips themselves (isComplete()).
namespace ClipRecordSearchIndex {

// The clips added after the trigram table's last batch go into it once this
// many rowids have been given out since, or with a clip whose folded fields
// take pendingSize UTF-16 units or more (so that a batch is always quick).
inline constexpr qint64 pendingBatch = 64;
inline constexpr qint64 pendingSize = 1'024;
// A search walks this many clips (newest rowid first, and always those not in
// the trigram table yet) through their folded texts before it asks the
// trigram table for the rest.
inline constexpr qint64 scanBudget = 2'000;

// Creates the tables (an empty store: marked complete at once).
void create(StoreDatabase& db);
// Gives a store the tables in their present form when it has not got them; it
// is filled afterwards.
void ensure(StoreDatabase& db);
// Empties a step of the full-text table of an earlier form of the index that
// ensure() put aside, and drops it once it is empty. True while some is left.
bool discardEarlier(StoreDatabase& db);
bool isComplete(StoreDatabase& db);

// Whether the index lists as many clips as the store holds, up to the newest.
// Not so when a version from before the index added or deleted clips after it
// was filled (what such a version changes in a clip is not seen): the index is
// then filled again (reopen() empties it and marks it as not complete).
bool coversEveryClip(StoreDatabase& db);
void reopen(StoreDatabase& db);

// How far the filling of an older store's index got (the last rowid done), so
// that the next start goes on from there.
std::optional<qint64> backfillProgress(StoreDatabase& db);
void setBackfillProgress(StoreDatabase& db, qint64 rowid);

// Marks the index as holding every clip (ClipRecordTable::backfillSearchIndex
// calls it once it has gone through the store).
void markComplete(StoreDatabase& db);

// Indexes a clip just inserted with this rowid.
void insert(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
            const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp);
// Writes the folded fields of the clip with this rowid (replacing what was there).
void write(StoreDatabase& db, qint64 rowid, const std::optional<QString>& text,
           const std::optional<QString>& linkTitle, const std::optional<QString>& sourceApp);
// Removes the entry of the clip with this id (before its row goes).
void erase(StoreDatabase& db, const QUuid& id);
// Adds the clips that the trigram table does not cover yet to it.
void indexPending(StoreDatabase& db);

// The part of a text the index holds: what a list row reads of it (the first
// ClipRecordTable::prefixTextBytes of UTF-8, cut at a character boundary).
QString indexedText(const QString& text);

// How a search text is looked up, after folding.
struct Query {
    enum class Kind {
        everything,  // the folded text is empty: every clip matches
        nothing,     // it cannot occur in a field (it holds U+0000, or a
                     // surrogate alone other than a first half at its end or a
                     // second half at its start)
        text,        // `needle` is looked for in the folded fields
    };
    Kind kind = Kind::everything;
    QString folded;
    QByteArray needle;  // the folded text in UTF-8
    // Empty, or one byte per byte of `needle` when the text holds a surrogate
    // without its other half: such a half is looked for as the matching half
    // of any character of four UTF-8 bytes (as a search in UTF-16 would find
    // it), so some of its bytes match only under this mask.
    QByteArray mask;
};
Query query(const QString& searchText);

// The rowids of the history's clips (those not hidden from it) that hold the
// text of a Kind::text query, in history order (newest lastPasteAt, then
// rowid, first): the first `wanted` of them, or all when `wanted` is negative.
// The index must be complete.
std::vector<qint64> historyHits(StoreDatabase& db, const Query& q, qint64 wanted);
// The same for a space's clips, newest lastPasteAt first, then in the space's
// order (spaceAddedAt, createdAt, rowid, newest first).
std::vector<qint64> spaceHits(StoreDatabase& db, const QUuid& spaceID, const Query& q, qint64 wanted);

}  // namespace ClipRecordSearchIndex
