#pragma once

#include "Storage/Clips/StoreDatabase.h"

#include <QString>
#include <QUuid>

#include <optional>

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
// run to its end, searches read the clips themselves (isComplete()). The
// searches of the index are ClipRecordSearchLookup's.
namespace ClipRecordSearchIndex {

// The clips added after the trigram table's last batch go into it once this
// many rowids have been given out since, or with a clip whose folded fields
// take pendingSize UTF-16 units or more (so that a batch is always quick).
inline constexpr qint64 pendingBatch = 64;
inline constexpr qint64 pendingSize = 1'024;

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

// The last rowid of ClipRecordSearchText that the trigram table covers: it
// holds the rows up to it and no other. None in a store whose index is being
// made anew (ensure() sets it).
std::optional<qint64> trigramsTo(StoreDatabase& db);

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

}  // namespace ClipRecordSearchIndex
