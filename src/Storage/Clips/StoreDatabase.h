#pragma once

#include "Storage/Clips/StoreError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class StoreDatabase;

// One prepared statement. Parameters are bound by position (1-based) and are
// always bound values, never spliced into SQL text. A statement taken from the
// connection's cache is reset and cleared when the handle goes out of scope.
class StoreStatement {
public:
    StoreStatement(StoreStatement&&) noexcept;
    StoreStatement& operator=(StoreStatement&&) = delete;
    StoreStatement(const StoreStatement&) = delete;
    ~StoreStatement();

    StoreStatement& bind(int index, std::nullopt_t);
    StoreStatement& bind(int index, qint64 value);
    StoreStatement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    StoreStatement& bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    StoreStatement& bind(int index, double value);
    StoreStatement& bind(int index, const QString& value);
    StoreStatement& bind(int index, const QByteArray& value);
    StoreStatement& bind(int index, const QUuid& value);       // upper-case text
    StoreStatement& bind(int index, const QDateTime& value);   // ms since the epoch, UTC
    template <typename T>
    StoreStatement& bind(int index, const std::optional<T>& value) {
        if (value) return bind(index, *value);
        return bind(index, std::nullopt);
    }

    // Runs one step: true while a row is available, false when done.
    bool step();
    // Runs to completion, ignoring rows.
    void run();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    // The bytes of a text or blob without a copy: valid until the next step.
    QByteArrayView bytesView(int column) const;
    QUuid uuid(int column) const;
    QDateTime dateTime(int column) const;

    std::optional<qint64> optInt64(int column) const;
    std::optional<QString> optText(int column) const;
    std::optional<QByteArray> optBytes(int column) const;
    std::optional<QUuid> optUuid(int column) const;
    std::optional<QDateTime> optDateTime(int column) const;
    std::optional<bool> optBool(int column) const;

private:
    friend class StoreDatabase;
    StoreStatement(StoreDatabase* db, sqlite3_stmt* stmt, bool cached);
    void check(int rc, const char* what);

    StoreDatabase* m_db;
    sqlite3_stmt* m_stmt;
    bool m_cached;
};

// One SQLite connection with the pragmas every connection of the store uses:
// foreign keys on, a busy timeout, and (for the file store) WAL. A connection
// belongs to one thread at a time.
class StoreDatabase {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens `location`: a file path, or a "file:" URI (opened with URI names).
    // Throws StoreError when the connection cannot be made.
    StoreDatabase(const QString& location, Mode mode, bool create = true);
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // A cached prepared statement for SQL text that never changes.
    StoreStatement prepare(const char* sql);
    // Executes SQL text without parameters (schema, pragmas, BEGIN/COMMIT).
    void exec(const char* sql);

    // Runs `block` inside BEGIN IMMEDIATE ... COMMIT. When the block throws or the
    // commit fails, everything is rolled back and the error is rethrown.
    void transaction(const std::function<void()>& block);
    bool inTransaction() const;

    // When this connection closes, it leaves a WAL file as it is instead of
    // folding it into the database (for a file that must stay untouched).
    void leaveFileUntouchedOnClose();

    qint64 changes() const;
    QString lastError() const;
    sqlite3* handle() const { return m_db; }
    Mode mode() const { return m_mode; }

    // Dates are stored as whole milliseconds since 1970-01-01 UTC.
    static qint64 toStored(const QDateTime& date) { return date.toMSecsSinceEpoch(); }
    static QDateTime fromStored(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }
    // UUIDs are stored as their upper-case text without braces.
    static QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

private:
    friend class StoreStatement;
    [[noreturn]] void fail(int rc, const QString& what) const;

    sqlite3* m_db = nullptr;
    Mode m_mode;
    std::unordered_map<const char*, sqlite3_stmt*> m_cache;
    std::unordered_map<sqlite3_stmt*, bool> m_inUse;
};
