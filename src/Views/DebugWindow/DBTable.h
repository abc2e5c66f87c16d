#pragma once

#include <QList>
#include <QString>

#include <optional>

// The stored models the database browser can show.
enum class DBTable { clipRecord, clipSpace, fileRecord, usageEvent };

namespace DBTables {
const QList<DBTable>& allCases();
QString rawValue(DBTable table);
std::optional<DBTable> fromRawValue(const QString& text);
}  // namespace DBTables
