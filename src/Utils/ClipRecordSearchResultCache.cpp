#include "Utils/ClipRecordSearchResultCache.h"

#include "Models/ClipRecordAction.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first position at or after `from` where `needle` occurs in `haystack`,
// or -1. Eight positions at a time are filtered by the needle's first and last
// characters; only candidates are compared whole.
qsizetype findText(QStringView haystack, QStringView needle, qsizetype from) {
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    if (m == 0) {
        return from <= n ? from : -1;
    }
    const char16_t* h = haystack.utf16();
    const char16_t* p = needle.utf16();
    qsizetype i = from;
    auto matchesAt = [&](qsizetype at) {
        return m <= 2 || std::memcmp(h + at + 1, p + 1, size_t(m - 2) * sizeof(char16_t)) == 0;
    };
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(p[0]));
    const __m128i last = _mm_set1_epi16(short(p[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int j = __builtin_ctz(mask) / 2;
            if (matchesAt(i + j)) {
                return i + j;
            }
            mask &= ~(3u << (j * 2));
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == p[0] && h[i + m - 1] == p[m - 1] && matchesAt(i)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

QString ClipRecordSearchResultCache::folded(const QString& text) { return foldedForSearch(text); }

bool ClipRecordSearchResultCache::fieldContains(const QString& field, const QString& query) {
    return folded(field).contains(folded(query));
}

bool ClipRecordSearchResultCache::isValid(const QString& query, const QList<ClipRecord>& records) const {
    if (query != query_ || records.size() != fingerprints_.size()) {
        return false;
    }
    if (records.constData() == input_.constData() && records.size() == input_.size()) {
        return true;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ClipRecord& record = records[i];
        const RecordFingerprint& fingerprint = fingerprints_[i];
        if (record.id != fingerprint.id || record.renderRevisionValue() != fingerprint.renderRevision) {
            return false;
        }
    }
    return true;
}

const ClipRecordSearchResultCache::FoldedRecord& ClipRecordSearchResultCache::foldedRecord(const ClipRecord& record) {
    FoldedRecord& entry = folds_[record.id];
    // Equal texts compare cheaply when they share their data, as the same
    // clip's texts do between two reads of an unchanged list.
    if (!entry.folded || entry.sourceText != record.text || entry.sourceLinkTitle != record.linkTitle ||
        entry.sourceApp != record.sourceApp) {
        entry.folded = true;
        entry.sourceText = record.text;
        entry.sourceLinkTitle = record.linkTitle;
        entry.sourceApp = record.sourceApp;
        entry.haystack.clear();
        // A field without a value is skipped; the separator keeps a hit inside one field.
        for (const std::optional<QString>* field : {&record.text, &record.linkTitle, &record.sourceApp}) {
            if (*field) {
                entry.haystack += folded(**field);
            }
            entry.haystack += QChar(0);
        }
    }
    return entry;
}

QList<ClipRecord> ClipRecordSearchResultCache::records(const QString& query, const QList<ClipRecord>& records) {
    if (isValid(query, records)) {
        return filteredRecords_;
    }
    ++computeCount_;
    query_ = query;
    input_ = records;
    fingerprints_.clear();
    fingerprints_.reserve(records.size());
    filteredRecords_.clear();
    for (const ClipRecord& record : records) {
        fingerprints_.append({record.id, record.renderRevisionValue()});
    }

    // The folds of this list, looked up once per list.
    if (records.constData() != foldedInput_.constData() || records.size() != foldedInput_.size()) {
        if (folds_.size() > size_t(2 * records.size() + 64)) {
            // Folds of clips that left the list are dropped once they pile up.
            std::unordered_map<QUuid, FoldedRecord, UuidHash> kept;
            kept.reserve(size_t(records.size()));
            for (const ClipRecord& record : records) {
                if (auto it = folds_.find(record.id); it != folds_.end()) {
                    kept.emplace(record.id, std::move(it->second));
                }
            }
            folds_ = std::move(kept);
        }
        folds_.reserve(size_t(records.size()));
        std::vector<const FoldedRecord*> ordered;
        ordered.reserve(size_t(records.size()));
        qsizetype total = 0;
        for (const ClipRecord& record : records) {
            ordered.push_back(&foldedRecord(record));
            total += ordered.back()->haystack.size();
        }
        // One text to run the matcher over; every clip's part ends in U+0000,
        // so no hit spans two clips.
        haystacks_.clear();
        haystacks_.reserve(total);
        starts_.clear();
        starts_.reserve(ordered.size() + 1);
        for (const FoldedRecord* fold : ordered) {
            starts_.push_back(haystacks_.size());
            haystacks_ += fold->haystack;
        }
        starts_.push_back(haystacks_.size());
        foldedInput_ = records;
    }

    const QString needle = folded(query);
    if (needle.contains(QChar(0))) {
        return filteredRecords_;
    }
    qsizetype from = 0;
    while (from < haystacks_.size()) {
        const qsizetype hit = findText(haystacks_, needle, from);
        if (hit < 0) {
            break;
        }
        // The clip the hit lies in; the search goes on after that clip.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), hit);
        const size_t index = size_t(next - starts_.begin()) - 1;
        filteredRecords_.append(records[qsizetype(index)]);
        from = *next;
    }
    return filteredRecords_;
}

void ClipRecordSearchResultCache::removeAll() {
    if (query_.isEmpty() && fingerprints_.isEmpty() && filteredRecords_.isEmpty()) {
        return;
    }
    query_.clear();
    input_.clear();
    fingerprints_.clear();
    filteredRecords_.clear();
}
