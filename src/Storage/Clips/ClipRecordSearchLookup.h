#pragma once

#include "Storage/Clips/StoreDatabase.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <vector>

// The searches of a complete ClipRecordSearchIndex: which clips of the history
// or of a space hold a search text in their folded fields, in list order.
namespace ClipRecordSearchLookup {

// A search walks this many clips (newest rowid first, and always those not in
// the trigram table yet) through their folded texts before it asks the
// trigram table for the rest.
inline constexpr qint64 scanBudget = 2'000;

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

}  // namespace ClipRecordSearchLookup
