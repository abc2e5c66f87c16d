#include "Utils/ClipRecordSearchResultCache.h"

#include "Models/ClipRecordAction.h"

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
        entry.text = record.text ? folded(*record.text) : QString();
        entry.linkTitle = record.linkTitle ? folded(*record.linkTitle) : QString();
        entry.app = record.sourceApp ? folded(*record.sourceApp) : QString();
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

    const QString needle = folded(query);
    QHash<QUuid, FoldedRecord> kept;
    const bool pruneFolds = folds_.size() > 2 * records.size() + 64;
    for (const ClipRecord& record : records) {
        fingerprints_.append({record.id, record.renderRevisionValue()});
        const FoldedRecord& fold = foldedRecord(record);
        // The three fields in order; the first hit decides.
        const bool matches = (fold.sourceText && fold.text.contains(needle)) ||
                             (fold.sourceLinkTitle && fold.linkTitle.contains(needle)) ||
                             (fold.sourceApp && fold.app.contains(needle));
        if (matches) {
            filteredRecords_.append(record);
        }
        if (pruneFolds) {
            kept.insert(record.id, fold);
        }
    }
    // Folds of clips that left the list are dropped once they pile up.
    if (pruneFolds) {
        folds_ = std::move(kept);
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
