/*
 * Wraps one SQLite connection and the statements prepared on it. prepare() lends a StoreStatement
 * handle; the caller binds values, steps and reads columns, and the handle's destructor gives the
 * statement back to the connection's cache or finalizes it. Handles reach back into the
 * connection's m_inUse, so they must be gone before the connection is destroyed. Failures while
 * preparing, binding or stepping are thrown as StoreError through fail().
 */
#include "Storage/Clips/StoreDatabase.h"

#include <sqlite3.h>

namespace {

// Joins the general text for rc with the connection's own message when that differs, as in
// "constraint failed: UNIQUE constraint failed: T.id". With no connection, the general text stands
// alone.
QString describeSqliteError(sqlite3* db, int rc) {
    QString text = QString::fromUtf8(sqlite3_errstr(rc));
    if (db) {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        if (!detail.isEmpty() && detail != text) text += QStringLiteral(": ") + detail;
    }
    return text;
}

}  // namespace

// MARK: - StoreStatement

StoreStatement::StoreStatement(StoreDatabase* db, sqlite3_stmt* stmt, bool cached)
    : m_db(db), m_stmt(stmt), m_cached(cached) {}

StoreStatement::StoreStatement(StoreStatement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_cached(other.m_cached) {
    // The emptied handle's destructor returns at once; otherwise the statement would be released
    // twice.
    other.m_stmt = nullptr;
}

StoreStatement::~StoreStatement() {
    if (!m_stmt) return;
    if (m_cached) {
        // The result is ignored because reset repeats the error of the last step, which step() has
        // already thrown. Reset keeps bound values, so they are cleared separately before the
        // statement can be lent again.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_db->m_inUse[m_stmt] = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void StoreStatement::check(int rc, const char* what) {
    if (rc != SQLITE_OK) m_db->fail(rc, QString::fromUtf8(what));
}

StoreStatement& StoreStatement::bind(int index, std::nullopt_t) {
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

StoreStatement& StoreStatement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

StoreStatement& StoreStatement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

StoreStatement& StoreStatement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, since utf8 is gone when this
    // method returns. A null QString is bound as empty text; only std::nullopt binds NULL.
    check(sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
    return *this;
}

StoreStatement& StoreStatement::bind(int index, const QByteArray& value) {
    // An empty byte array is still a value (a zero-length blob), not NULL.
    check(sqlite3_bind_blob64(m_stmt, index, value.isEmpty() ? "" : value.constData(),
                              static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

StoreStatement& StoreStatement::bind(int index, const QUuid& value) {
    return bind(index, StoreDatabase::uuidText(value));
}

StoreStatement& StoreStatement::bind(int index, const QDateTime& value) {
    return bind(index, StoreDatabase::toStored(value));
}

bool StoreStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Every other code, a lock timeout included, ends here. fail() never returns, so no value is
    // needed after it.
    m_db->fail(rc, QStringLiteral("step"));
}

void StoreStatement::run() {
    while (step()) {
    }
}

bool StoreStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 StoreStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double StoreStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QString StoreStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // Asked for after the text, because sqlite3_column_text may convert the value and so change
    // its length.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArray StoreStatement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back as
    // a null array here; optBytes() tells them apart.
    return data ? QByteArray(data, size) : QByteArray();
}

// The view also ends with the handle, whose destructor resets or finalizes the statement.
QByteArrayView StoreStatement::bytesView(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QByteArrayView(data, size) : QByteArrayView();
}

QUuid StoreStatement::uuid(int column) const { return QUuid::fromString(text(column)); }
// A NULL column reads as 0 and so becomes 1970-01-01 UTC; optDateTime() keeps it apart.
QDateTime StoreStatement::dateTime(int column) const { return StoreDatabase::fromStored(int64(column)); }

std::optional<qint64> StoreStatement::optInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return int64(column);
}
std::optional<QString> StoreStatement::optText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}
std::optional<QByteArray> StoreStatement::optBytes(int column) const {
    if (isNull(column)) return std::nullopt;
    return bytes(column);
}
std::optional<QUuid> StoreStatement::optUuid(int column) const {
    if (isNull(column)) return std::nullopt;
    return uuid(column);
}
std::optional<QDateTime> StoreStatement::optDateTime(int column) const {
    if (isNull(column)) return std::nullopt;
    return dateTime(column);
}
std::optional<bool> StoreStatement::optBool(int column) const {
    if (isNull(column)) return std::nullopt;
    return int64(column) != 0;
}

// MARK: - StoreDatabase

StoreDatabase::StoreDatabase(const QString& location, Mode mode, bool create) : m_mode(mode) {
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::ReadOnly) {
        flags |= SQLITE_OPEN_READONLY;
    } else {
        flags |= SQLITE_OPEN_READWRITE;
        if (create) flags |= SQLITE_OPEN_CREATE;
    }
    const QByteArray name = location.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Read before closing: a failed open usually still yields a handle, and that handle holds
        // the message.
        const QString message = describeSqliteError(m_db, rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw StoreError(message, rc);
    }
    // Makes later errors carry the detailed code, for instance 2067 for a broken UNIQUE constraint
    // instead of the plain 19.
    sqlite3_extended_result_codes(m_db, 1);
    // A locked database is retried for up to 10 seconds before SQLITE_BUSY is reported.
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA foreign_keys = ON");
}

StoreDatabase::~StoreDatabase() {
    // Finalized before the close, because sqlite3_close_v2 keeps a connection alive while it still
    // has statements.
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    m_cache.clear();
    if (m_db) {
        if (sqlite3_get_autocommit(m_db) == 0) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void StoreDatabase::fail(int rc, const QString& what) const {
    throw StoreError(what + QStringLiteral(": ") + describeSqliteError(m_db, rc), rc);
}

StoreStatement StoreDatabase::prepare(const char* sql) {
    // The key is the pointer, not the characters, so pass string literals: a buffer refilled with
    // other SQL would find the statement of its earlier text.
    auto found = m_cache.find(sql);
    if (found != m_cache.end()) {
        bool& busy = m_inUse[found->second];
        if (!busy) {
            busy = true;
            return StoreStatement(this, found->second, true);
        }
        // The cached one is in use (a nested query of the same text): use a fresh one.
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc, QStringLiteral("prepare"));
        return StoreStatement(this, stmt, false);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("prepare"));
    // Reached only after a successful prepare, so a failed one leaves no entry behind.
    m_cache.emplace(sql, stmt);
    m_inUse[stmt] = true;
    return StoreStatement(this, stmt, true);
}

void StoreDatabase::exec(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied first, since SQLite allocated the error text and it has to be
        // freed before the throw.
        const QString message = error ? QString::fromUtf8(error) : describeSqliteError(m_db, rc);
        sqlite3_free(error);
        throw StoreError(message, rc);
    }
}

bool StoreDatabase::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

void StoreDatabase::transaction(const std::function<void()>& block) {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before the block
    // runs. It stands outside the try because a failed BEGIN leaves nothing to undo. Calls don't
    // nest: a BEGIN inside an open transaction fails and throws.
    prepare("BEGIN IMMEDIATE").run();
    try {
        block();
        prepare("COMMIT").run();
    } catch (...) {
        // Some errors, such as a full disk, can make SQLite roll back by itself, hence the test.
        // The raw call is used because exec() could throw and replace the original error.
        if (inTransaction()) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void StoreDatabase::leaveFileUntouchedOnClose() {
    if (m_db) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE only, so read it before running another.
qint64 StoreDatabase::changes() const { return sqlite3_changes64(m_db); }

QString StoreDatabase::lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
