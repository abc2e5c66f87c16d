/*
 * Reads the start of a clip's two long texts without loading the rest. The caller's statement
 * delivers just the storage class of each text, which decides between no value, an ordinary query
 * and a blob handle. Each text has its own handle slot, opened at the first row that needs it,
 * moved along to later rows and closed by the destructor.
 */
#include "Storage/Clips/ClipRecordTextPrefixReader.h"

#include "Storage/Clips/ClipRecordTable.h"

#include <sqlite3.h>

#include <algorithm>

ClipRecordTextPrefixReader::~ClipRecordTextPrefixReader() {
    for (sqlite3_blob* blob : m_blobs) {
        if (blob) sqlite3_blob_close(blob);
    }
}

void ClipRecordTextPrefixReader::fill(const StoreStatement& s, ClipRecord& r) {
    const qint64 rowid = s.int64(23);
    bool cut = false;
    r.text = read(0, "text", s.text(11), rowid, &cut);
    // Both reads share one flag that is raised but not lowered, so textIsPrefix is true when
    // either text was cut.
    r.richText = read(1, "richText", s.text(17), rowid, &cut);
    r.textIsPrefix = cut;
}

std::optional<QString> ClipRecordTextPrefixReader::read(int slot, const char* column, const QString& storageClass,
                                                        qint64 rowid, bool* cut) {
    if (storageClass == QLatin1String("null")) return std::nullopt;
    if (storageClass != QLatin1String("text") && storageClass != QLatin1String("blob")) {
        // A number where a text belongs (a damaged row): read it whole, it is small.
        auto s = m_db.prepare(slot == 0 ? "SELECT text FROM ClipRecord WHERE rowid = ?"
                                        : "SELECT richText FROM ClipRecord WHERE rowid = ?");
        s.bind(1, rowid);
        return s.step() ? s.optText(0) : std::nullopt;
    }
    sqlite3_blob*& blob = m_blobs[slot];
    int rc = SQLITE_OK;
    if (blob) {
        rc = sqlite3_blob_reopen(blob, rowid);
        // A failed reopen leaves the handle aborted, so it is closed and a fresh open decides the
        // outcome.
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(blob);
            blob = nullptr;
        }
    }
    if (!blob) rc = sqlite3_blob_open(m_db.handle(), "main", "ClipRecord", column, rowid, 0, &blob);
    if (rc != SQLITE_OK) {
        if (blob) sqlite3_blob_close(blob);
        blob = nullptr;
        throw StoreError(QStringLiteral("read text: ") + m_db.lastError(), rc);
    }
    const qint64 size = sqlite3_blob_bytes(blob);
    qint64 wanted = std::min(size, m_bytes);
    QByteArray bytes(wanted, Qt::Uninitialized);
    rc = sqlite3_blob_read(blob, bytes.data(), int(wanted), 0);
    if (rc != SQLITE_OK) throw StoreError(QStringLiteral("read text: ") + m_db.lastError(), rc);
    // With a limit of 65,536 and a text of 65,537 bytes ending in a two-byte character, 65,535
    // bytes stay.
    if (size > wanted) {
        *cut = true;
        // Leave out a character whose bytes were not all read.
        bytes.truncate(ClipRecordTable::wholeCharacterBytes(bytes, wanted));
    }
    return QString::fromUtf8(bytes);
}
