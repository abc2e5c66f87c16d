#pragma once

#include <QString>
#include <stdexcept>

// A failure of the SQLite store: a statement that failed to prepare or run, a
// commit that did not go through. Thrown inside an operation's frame and turned
// there into a log line and the operation's failure value.
class StoreError : public std::runtime_error {
public:
    StoreError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(sqliteCode) {}

    const QString& message() const { return m_message; }
    int sqliteCode() const { return m_code; }

private:
    QString m_message;
    int m_code;
};
