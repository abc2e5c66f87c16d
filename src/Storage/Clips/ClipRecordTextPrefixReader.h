#pragma once

#include "Models/ClipRecord.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/StoreDatabase.h"

#include <QString>

#include <optional>

struct sqlite3_blob;

// Reads the first `bytes` (ClipRecordTable::prefixTextBytes unless told) of the two texts of
// ClipRecord rows through incremental blob handles, which load only the pages
// they read: a text of hundreds of megabytes costs what its first part costs.
// One reader serves the rows of one statement (its handles move from row to
// row); it lives on the connection's thread.
class ClipRecordTextPrefixReader {
public:
    explicit ClipRecordTextPrefixReader(StoreDatabase& db, qint64 bytes = ClipRecordTable::prefixTextBytes)
        : m_db(db), m_bytes(bytes) {}
    ~ClipRecordTextPrefixReader();
    ClipRecordTextPrefixReader(const ClipRecordTextPrefixReader&) = delete;
    ClipRecordTextPrefixReader& operator=(const ClipRecordTextPrefixReader&) = delete;

    // Fills text, richText and textIsPrefix of a row read with ClipRecordTable's
    // prefix columns: the storage class of text at column 11 and of richText at
    // 17, the rowid at 23. Throws StoreError.
    void fill(const StoreStatement& s, ClipRecord& r);

private:
    std::optional<QString> read(int slot, const char* column, const QString& storageClass, qint64 rowid, bool* cut);

    StoreDatabase& m_db;
    qint64 m_bytes;
    sqlite3_blob* m_blobs[2] = {nullptr, nullptr};
};
