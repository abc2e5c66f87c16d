#include "Storage/Clips/ClipRecordSearchLookup.h"

#include "Models/ClipRecordAction.h"
#include "Storage/Clips/ClipRecordSearchIndex.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ClipRecordSearchLookup {
namespace {

// A longer text is looked up by the rarest of its first maxTrigrams trigrams
// (at most maxNamingTrigrams of them), as seen in the newest trigramSample
// clips. Any of them names every clip that holds the text; the texts decide.
constexpr int maxTrigrams = 32;
constexpr int maxNamingTrigrams = 4;
constexpr qint64 trigramSample = 256;
// One or two characters are looked up by the trigrams that start with them;
// when there are more than this many, the walk goes on through every clip.
constexpr int maxPrefixTerms = 2'000;

// Whether `field` holds the needle. With a mask (one byte per byte of the
// needle), a byte b of the field matches the needle's byte n when
// (b & mask) == n; without one, every byte must be equal.
bool contains(QByteArrayView field, QByteArrayView needle, QByteArrayView mask) {
    if (field.size() < needle.size()) return false;
    if (mask.isEmpty()) return memmem(field.data(), size_t(field.size()), needle.data(), size_t(needle.size())) != nullptr;
    // The longest run of bytes that must be equal is looked for first (every
    // character of the needle has at least one such byte).
    qsizetype anchorAt = 0;
    qsizetype anchorLength = 0;
    for (qsizetype i = 0; i < needle.size();) {
        qsizetype j = i;
        while (j < needle.size() && uchar(mask[j]) == 0xFF) ++j;
        if (j - i > anchorLength) {
            anchorAt = i;
            anchorLength = j - i;
        }
        i = std::max(j, i + 1);
    }
    const char* data = field.data();
    const qsizetype size = field.size();
    for (qsizetype from = anchorAt; from + anchorLength <= size;) {
        const void* hit = memmem(data + from, size_t(size - from), needle.data() + anchorAt, size_t(anchorLength));
        if (!hit) return false;
        const qsizetype at = static_cast<const char*>(hit) - data;
        const qsizetype start = at - anchorAt;
        if (start + needle.size() > size) return false;  // every later hit ends later still
        bool all = true;
        for (qsizetype k = 0; k < needle.size() && all; ++k) {
            all = (uchar(data[start + k]) & uchar(mask[k])) == uchar(needle[k]);
        }
        if (all) return true;
        from = at + 1;
    }
    return false;
}

// Whether one of the three folded fields from column `first` on holds the needle.
bool holds(const StoreStatement& s, int first, QByteArrayView needle, QByteArrayView mask = {}) {
    for (int column = first; column < first + 3; ++column) {
        if (contains(s.bytesView(column), needle, mask)) return true;
    }
    return false;
}

bool storedFieldsHold(StoreDatabase& db, qint64 rowid, const Query& q) {
    auto s = db.prepare("SELECT text, linkTitle, sourceApp FROM ClipRecordSearchText WHERE rowid = ?");
    s.bind(1, rowid);
    return s.step() && holds(s, 0, q.needle, q.mask);
}

bool isLoneSurrogate(QStringView text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// The longest part of a folded text that holds no surrogate without its other half.
QString longestWholePart(QStringView text) {
    QStringView longest;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLoneSurrogate(text, i)) continue;
        if (i - from > longest.size()) longest = text.mid(from, i - from);
        from = i + 1;
    }
    return longest.toString();
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The clips of the trigram table that may hold a text: a full-text query
// (`match`), none at all, or too many to name (the clips are then walked).
struct Candidates {
    enum class Kind { match, none, every };
    Kind kind = Kind::every;
    QString match;
    bool exact = false;
};

// The trigram table's terms, for texts of one or two characters: made on the
// connection (a temporary table) before a search runs a statement.
void prepareCandidates(StoreDatabase& db, const Query& q) {
    // (A text with half a character is looked up by a part of it.)
    if (q.folded.size() > 4 && q.mask.isEmpty()) return;
    db.prepare("CREATE VIRTUAL TABLE IF NOT EXISTS temp.ClipRecordSearchTerms "
               "USING fts5vocab(main, 'ClipRecordSearchTrigrams', 'row')")
        .run();
}

Candidates candidates(StoreDatabase& db, const Query& q) {
    if (!q.mask.isEmpty()) {
        // Half a character (a surrogate alone) has no trigrams of its own: the
        // clips named by the longest whole part hold every clip that holds
        // the text; the texts decide.
        const Query part = query(longestWholePart(q.folded));
        if (part.kind != Query::Kind::text || !part.mask.isEmpty()) return {Candidates::Kind::every, QString()};
        Candidates named = candidates(db, part);
        named.exact = false;
        return named;
    }
    // As the tokenizer reads characters: U+FFFE and U+FFFF as U+FFFD (units
    // of their own, so the text keeps its length).
    QString mapped = q.folded;
    mapped.replace(QChar(0xFFFE), QChar(0xFFFD)).replace(QChar(0xFFFF), QChar(0xFFFD));
    const bool plain = !mapped.contains(QChar(1)) && !mapped.contains(QChar(0xFFFD));
    // Where each character starts (a pair of surrogates is one character),
    // and where the text ends.
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        starts.push_back(i);
        if (mapped.at(i).isHighSurrogate() && i + 1 < mapped.size() && mapped.at(i + 1).isLowSurrogate()) ++i;
    }
    const qsizetype characters = qsizetype(starts.size());
    starts.push_back(mapped.size());
    if (characters >= 3) {
        // The text's trigrams (each one a quoted phrase of one token: the text is data).
        struct Trigram {
            QString phrase;
            QByteArray bytes;  // as the folded fields hold it
            int seen = 0;      // in how many clips of the sample
        };
        std::vector<Trigram> trigrams;
        for (qsizetype i = 0; i + 3 <= characters && int(trigrams.size()) < maxTrigrams; ++i) {
            const qsizetype from = starts[size_t(i)];
            const qsizetype length = starts[size_t(i) + 3] - from;
            const QString phrase = quoted(mapped.mid(from, length));
            if (std::any_of(trigrams.begin(), trigrams.end(), [&](const Trigram& t) { return t.phrase == phrase; }))
                continue;
            trigrams.push_back({phrase, QStringView(q.folded).mid(from, length).toUtf8(), 0});
        }
        if (trigrams.size() > 1) {
            // A clip that holds the text holds each of its trigrams, so any of
            // them names every such clip; the rare ones name the fewest others,
            // and a table query on common ones is slow. How common each one is
            // shows in the newest clips.
            qint64 sampled = 0;
            auto s = db.prepare("SELECT text, linkTitle, sourceApp FROM ClipRecordSearchText ORDER BY clip DESC LIMIT ?");
            s.bind(1, trigramSample);
            while (s.step()) {
                ++sampled;
                for (Trigram& t : trigrams) {
                    if (holds(s, 0, t.bytes)) ++t.seen;
                }
            }
            std::stable_sort(trigrams.begin(), trigrams.end(),
                             [](const Trigram& a, const Trigram& b) { return a.seen < b.seen; });
            // The rarest, and those about as rare or seldom seen at all.
            const int limit = std::max<int>(trigrams.front().seen, int(sampled / 50));
            const auto end = std::find_if(trigrams.begin(), trigrams.end(),
                                          [&](const Trigram& t) { return t.seen > limit; });
            trigrams.erase(end, trigrams.end());
            if (trigrams.size() > size_t(maxNamingTrigrams)) trigrams.resize(size_t(maxNamingTrigrams));
        }
        QStringList phrases;
        for (const Trigram& t : trigrams) phrases.append(t.phrase);
        // One trigram is the text itself: the clips named hold it.
        return {Candidates::Kind::match, phrases.join(QLatin1Char(' ')), characters == 3 && plain};
    }
    // One or two characters: any trigram that starts with them.
    const QString& prefix = mapped;
    const QByteArray prefixBytes = prefix.toUtf8();
    auto s = db.prepare("SELECT term FROM temp.ClipRecordSearchTerms WHERE term >= ?");
    s.bind(1, prefix);
    QStringList terms;
    // Terms come in the order of their bytes: those with the prefix one after the other.
    while (s.step() && s.bytesView(0).startsWith(prefixBytes)) {
        if (terms.size() == maxPrefixTerms) return {Candidates::Kind::every, QString()};
        terms.append(quoted(s.text(0)));
    }
    if (terms.isEmpty()) return {Candidates::Kind::none, QString()};
    return {Candidates::Kind::match, terms.join(QLatin1String(" OR ")), plain};
}

}  // namespace

Query query(const QString& searchText) {
    Query q;
    q.folded = foldedForSearch(searchText);
    if (q.folded.isEmpty()) {
        q.kind = Query::Kind::everything;
    } else if (q.folded.contains(QChar(0))) {
        q.kind = Query::Kind::nothing;
    } else {
        q.kind = Query::Kind::text;
        q.needle = q.folded.toUtf8();
        bool half = false;
        bool impossible = false;
        for (qsizetype i = 0; i < q.folded.size(); ++i) {
            if (!isLoneSurrogate(q.folded, i)) continue;
            half = true;
            // In a text, a first half is always followed by its second and a
            // second half follows its first: alone, they can only end or begin
            // the search text.
            const bool end = q.folded.at(i).isHighSurrogate() && i == q.folded.size() - 1;
            const bool start = q.folded.at(i).isLowSurrogate() && i == 0;
            if (!end && !start) impossible = true;
        }
        if (impossible) {
            q.kind = Query::Kind::nothing;
            q.needle.clear();
        } else if (half) {
            // A surrogate without its other half (an emoji typed half way) is
            // looked for as it would be in UTF-16: as the matching half of
            // any character of four UTF-8 bytes. Its bytes are masked.
            q.needle.clear();
            qsizetype from = 0;
            const auto whole = [&](qsizetype to) {
                const QByteArray bytes = QStringView(q.folded).mid(from, to - from).toUtf8();
                q.needle += bytes;
                q.mask += QByteArray(bytes.size(), char(0xFF));
            };
            for (qsizetype i = 0; i < q.folded.size(); ++i) {
                if (!isLoneSurrogate(q.folded, i)) continue;
                whole(i);
                from = i + 1;
                const char16_t unit = q.folded.at(i).unicode();
                if (QChar::isHighSurrogate(unit)) {
                    // Fixes bits 10-20 of the code point: the first two bytes and
                    // the upper half of the third.
                    const char32_t base = 0x10000 + (char32_t(unit - 0xD800) << 10);
                    q.needle += char(0xF0 | (base >> 18));
                    q.needle += char(0x80 | ((base >> 12) & 0x3F));
                    q.needle += char(0x80 | ((base >> 6) & 0x30));
                    q.needle += char(0x80);
                    q.mask += QByteArray("\xFF\xFF\xF0\xC0", 4);
                } else {
                    // Fixes bits 0-9: the lower half of the third byte and the fourth.
                    const char32_t low = char32_t(unit - 0xDC00);
                    q.needle += char(0xF0);
                    q.needle += char(0x80);
                    q.needle += char(0x80 | ((low >> 6) & 0x0F));
                    q.needle += char(0x80 | (low & 0x3F));
                    q.mask += QByteArray("\xF8\xC0\xCF\xFF", 4);
                }
            }
            whole(q.folded.size());
        }
    }
    return q;
}

namespace {

// Calls `found(rowid)` for the clips whose folded fields hold the text of `q`,
// newest rowid first, until it returns false, and returns the lowest rowid
// looked at (every clip of that rowid or above was). The clips are walked
// through their folded texts (always the ones the trigram table does not
// cover yet); when a walk of scanBudget clips has found few, the rest are
// those that the trigram table names. With `walkCommon`, a text that many of
// the walked clips hold is looked for in every clip's texts instead (cheaper
// than checking most of them one by one after the table).
template <typename Found>
qint64 holdingClips(StoreDatabase& db, const Query& q, bool walkCommon, Found&& found) {
    // Clips not in the trigram table yet have rowids above this (-1: none is in it).
    const qint64 covered = ClipRecordSearchIndex::trigramsTo(db).value_or(-1);
    qint64 lookedDownTo = std::numeric_limits<qint64>::max();
    std::optional<Candidates> named;
    {
        auto walk = db.prepare("SELECT clip, text, linkTitle, sourceApp FROM ClipRecordSearchText ORDER BY clip DESC");
        qint64 walked = 0;
        qint64 holding = 0;
        bool switched = false;
        while (walk.step()) {
            const qint64 rowid = walk.int64(0);
            if (walked >= scanBudget && rowid <= covered && !named) {
                named = walkCommon && holding * 16 >= walked ? Candidates() : candidates(db, q);
                if (named->kind != Candidates::Kind::every) {
                    switched = true;
                    break;
                }
            }
            ++walked;
            lookedDownTo = rowid;
            if (holds(walk, 1, q.needle, q.mask)) {
                ++holding;
                if (!found(rowid)) return lookedDownTo;
            }
        }
        // Walked to the end, or no clip the table covers holds the text.
        if (!switched || named->kind == Candidates::Kind::none) return lookedDownTo;
    }
    // An exact match needs no texts; any other reads them to check each clip.
#define NAMED_BELOW "WHERE ClipRecordSearchTrigrams MATCH ?1 AND t.rowid < ?2 ORDER BY t.rowid DESC"
    auto s = db.prepare(named->exact ? "SELECT t.rowid FROM ClipRecordSearchTrigrams t " NAMED_BELOW
                                     : "SELECT t.rowid, x.text, x.linkTitle, x.sourceApp "
                                       "FROM ClipRecordSearchTrigrams t "
                                       "CROSS JOIN ClipRecordSearchText x ON x.clip = t.rowid " NAMED_BELOW);
#undef NAMED_BELOW
    s.bind(1, named->match).bind(2, lookedDownTo);
    while (s.step()) {
        lookedDownTo = s.int64(0);
        if ((named->exact || holds(s, 1, q.needle, q.mask)) && !found(lookedDownTo)) break;
    }
    return lookedDownTo;
}

struct Hit {
    qint64 lastPasteAt;
    qint64 rowid;
    bool operator<(const Hit& other) const {  // history order
        return lastPasteAt != other.lastPasteAt ? lastPasteAt > other.lastPasteAt : rowid > other.rowid;
    }
};

// Adds the clip to the hits when the history lists it.
void takeHistoryHit(StoreDatabase& db, qint64 rowid, std::vector<Hit>& hits) {
    auto s = db.prepare("SELECT lastPasteAt FROM ClipRecord WHERE rowid = ? AND hiddenInHistory IS NOT 1");
    s.bind(1, rowid);
    if (s.step()) hits.push_back({s.int64(0), rowid});
}

std::vector<qint64> rowidsOf(const std::vector<Hit>& hits) {
    std::vector<qint64> rowids;
    rowids.reserve(hits.size());
    for (const Hit& hit : hits) rowids.push_back(hit.rowid);
    return rowids;
}

// Past this many clips holding the text, every hit's place in the history is
// read in one walk of the history's index rather than clip by clip.
constexpr size_t oneByOneHits = 1'000;

}  // namespace

std::vector<qint64> historyHits(StoreDatabase& db, const Query& q, qint64 wanted) {
    if (wanted == 0 || q.kind != Query::Kind::text) return {};
    prepareCandidates(db, q);
    std::vector<Hit> hits;
    if (wanted < 0) {
        std::vector<qint64> holding;
        holdingClips(db, q, true, [&](qint64 rowid) {
            holding.push_back(rowid);
            return true;
        });
        if (holding.size() <= oneByOneHits) {
            for (const qint64 rowid : holding) takeHistoryHit(db, rowid, hits);
        } else {
            std::sort(holding.begin(), holding.end());
            auto s = db.prepare("SELECT rowid, lastPasteAt FROM ClipRecord WHERE hiddenInHistory IS NOT 1");
            while (s.step()) {
                if (std::binary_search(holding.begin(), holding.end(), s.int64(0))) hits.push_back({s.int64(1), s.int64(0)});
            }
        }
        std::sort(hits.begin(), hits.end());
        return rowidsOf(hits);
    }
    const qint64 lookedDownTo = holdingClips(db, q, false, [&](qint64 rowid) {
        takeHistoryHit(db, rowid, hits);
        return qint64(hits.size()) < wanted;
    });
    std::sort(hits.begin(), hits.end());
    if (qint64(hits.size()) >= wanted) {
        // The look stopped once it had a page, in rowid order; a clip further
        // down in it still comes before the page's last hit in the history when
        // it was pasted (again) later.
        const Hit last = hits[size_t(wanted - 1)];
        std::vector<qint64> later;
        {
            auto s = db.prepare("SELECT rowid FROM ClipRecord WHERE lastPasteAt > ?1 AND +rowid < ?2");
            s.bind(1, last.lastPasteAt).bind(2, lookedDownTo);
            while (s.step()) later.push_back(s.int64(0));
        }
        for (const qint64 rowid : later) {
            if (storedFieldsHold(db, rowid, q)) takeHistoryHit(db, rowid, hits);
        }
        std::sort(hits.begin(), hits.end());
        hits.resize(size_t(wanted));
    }
    return rowidsOf(hits);
}

std::vector<qint64> spaceHits(StoreDatabase& db, const QUuid& spaceID, const Query& q, qint64 wanted) {
    if (wanted == 0 || q.kind != Query::Kind::text) return {};
    prepareCandidates(db, q);
    std::vector<qint64> hits;
    // Walks the clips of `s` (rowids in search order), at most `budget` of
    // them when that is not negative; false when it gave up.
    const auto walk = [&](StoreStatement& s, qint64 budget) {
        qint64 walked = 0;
        while (s.step()) {
            if (budget >= 0 && walked++ == budget) return false;
            const qint64 rowid = s.int64(0);
            if (storedFieldsHold(db, rowid, q)) {
                hits.push_back(rowid);
                if (wanted >= 0 && qint64(hits.size()) >= wanted) break;
            }
        }
        return true;
    };
    // The space's clips in search order, those that `among` keeps only.
#define SPACE_CLIPS(among)                                      \
    "SELECT rowid FROM ClipRecord WHERE space = ?1 " among \
    "ORDER BY lastPasteAt DESC, spaceAddedAt DESC, createdAt DESC, rowid DESC"
    {
        auto s = db.prepare(SPACE_CLIPS(""));
        s.bind(1, spaceID);
        if (walk(s, scanBudget)) return hits;
    }
    // A rare text: the clips the trigram table names and those not in it yet.
    hits.clear();
    const Candidates named = candidates(db, q);
    const bool match = named.kind == Candidates::Kind::match;
    const bool none = named.kind == Candidates::Kind::none;
    auto s = db.prepare(match  ? SPACE_CLIPS("AND (rowid > ?2 OR rowid IN (SELECT rowid FROM ClipRecordSearchTrigrams "
                                             "WHERE ClipRecordSearchTrigrams MATCH ?3)) ")
                        : none ? SPACE_CLIPS("AND rowid > ?2 ")
                               : SPACE_CLIPS(""));
#undef SPACE_CLIPS
    s.bind(1, spaceID);
    if (match || none) s.bind(2, ClipRecordSearchIndex::trigramsTo(db).value_or(-1));
    if (match) s.bind(3, named.match);
    walk(s, -1);
    return hits;
}

}  // namespace ClipRecordSearchLookup
