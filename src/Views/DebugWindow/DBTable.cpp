/*
 * Pairs each table with its text name; the reverse lookup scans allCases, so a new table needs an
 * entry both there and in rawValue.
 */
#include "Views/DebugWindow/DBTable.h"

const QList<DBTable>& DBTables::allCases() {
    static const QList<DBTable> cases{DBTable::clipRecord, DBTable::clipSpace, DBTable::fileRecord, DBTable::usageEvent};
    return cases;
}

QString DBTables::rawValue(DBTable table) {
    switch (table) {
    case DBTable::clipRecord:
        return QStringLiteral("ClipRecord");
    case DBTable::clipSpace:
        return QStringLiteral("ClipSpace");
    case DBTable::fileRecord:
        return QStringLiteral("FileRecord");
    case DBTable::usageEvent:
        return QStringLiteral("UsageEvent");
    }
    return {};
}

// The match is exact and case-sensitive: "ClipSpace" gives clipSpace, "clipspace" gives nullopt.
std::optional<DBTable> DBTables::fromRawValue(const QString& text) {
    for (DBTable table : allCases()) {
        if (rawValue(table) == text) {
            return table;
        }
    }
    return std::nullopt;
}
