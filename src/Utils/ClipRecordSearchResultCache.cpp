#include "Utils/ClipRecordSearchResultCache.h"

#include "Models/ClipRecordAction.h"

#include <QStringMatcher>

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
        foldsInOrder_.clear();
        foldsInOrder_.reserve(size_t(records.size()));
        for (const ClipRecord& record : records) {
            foldsInOrder_.push_back(&foldedRecord(record));
        }
        foldedInput_ = records;
    }

    const QString needle = folded(query);
    if (needle.contains(QChar(0))) {
        return filteredRecords_;
    }
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (matcher.indexIn(foldsInOrder_[size_t(i)]->haystack) >= 0) {
            filteredRecords_.append(records[i]);
        }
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
