#pragma once

#include "Models/ClipRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <unordered_map>
#include <vector>

// The search over a list of clips held in memory: the clips of a list whose
// text, link title or source application name contains the search text,
// ignoring letter case and accents. (The panel's list searches in the store,
// ClipRecordTable::searchHistory, with the same folding and the same hits.) The last result is kept with a fingerprint of the list it came
// from (each clip's id and render revision) and served again until the text
// or the list changes.
//
// The folded (accent-free, case-folded) forms of the clips' fields are kept
// per clip id while the fields stay the same, so a new search text over the
// same clips only runs the substring tests.
class ClipRecordSearchResultCache {
public:
    struct RecordFingerprint {
        QUuid id;
        qint64 renderRevision = 0;
        bool operator==(const RecordFingerprint&) const = default;
    };

    QList<ClipRecord> records(const QString& query, const QList<ClipRecord>& records);
    void removeAll();

    const QString& query() const { return query_; }
    const QList<RecordFingerprint>& fingerprints() const { return fingerprints_; }
    // How often a result was computed rather than served from the cache.
    int computeCount() const { return computeCount_; }

    // Decomposes, drops combining marks and folds case: the form in which
    // search texts and clip fields are compared.
    static QString folded(const QString& text);
    // Whether `field` contains `query` ignoring case and accents.
    static bool fieldContains(const QString& field, const QString& query);

private:
    // The fields as last folded (shared copies, compared before folding again)
    // and their folded forms joined by U+0000 into one text to search.
    struct FoldedRecord {
        std::optional<QString> sourceText;
        std::optional<QString> sourceLinkTitle;
        std::optional<QString> sourceApp;
        QString haystack;
        bool folded = false;
    };

    bool isValid(const QString& query, const QList<ClipRecord>& records) const;
    const FoldedRecord& foldedRecord(const ClipRecord& record);

    QString query_;
    QList<RecordFingerprint> fingerprints_;
    // The list the result came from (a shared copy): the same list object
    // handed in again is recognised without walking it.
    QList<ClipRecord> input_;
    QList<ClipRecord> filteredRecords_;
    struct UuidHash {
        size_t operator()(const QUuid& id) const { return qHash(id); }
    };
    // Node-based: the pointers below stay valid while entries are added.
    std::unordered_map<QUuid, FoldedRecord, UuidHash> folds_;
    // The folds in the order of the list they were last looked up for.
    QList<ClipRecord> foldedInput_;
    // Their haystacks one after the other, and where each clip's begins.
    QString haystacks_;
    std::vector<qsizetype> starts_;
    int computeCount_ = 0;
};
