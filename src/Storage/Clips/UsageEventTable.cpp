/*
 * Writes usage events to the UsageEvent table and reads back those of a time range. insert() and
 * fetch() list the same fourteen columns in the same order, so a change to one must be matched in
 * the other, along with its bind numbers and read indexes. Neither opens a transaction itself.
 */
#include "Storage/Clips/UsageEventTable.h"

#include <limits>

namespace UsageEventTable {

void insert(StoreDatabase& db, const UsageEvent& e) {
    // Stays empty when the event has no content type, which binds NULL.
    std::optional<QString> contentType;
    if (e.contentType) contentType = rawValue(*e.contentType);
    db.prepare("INSERT INTO UsageEvent(id, timestamp, year, month, day, hour, dayKey, type, recordID, contentType, "
               "sourceApp, sourceAppBundleId, targetApp, targetAppBundleId) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, e.id)
        .bind(2, e.timestamp)
        .bind(3, e.year)
        .bind(4, e.month)
        .bind(5, e.day)
        .bind(6, e.hour)
        .bind(7, e.dayKey)
        .bind(8, rawValue(e.type))
        .bind(9, e.recordID)
        .bind(10, contentType)
        .bind(11, e.sourceApp)
        .bind(12, e.sourceAppId)
        .bind(13, e.targetApp)
        .bind(14, e.targetAppId)
        .run();
}

// The range is half open: from 1000 to 2000 ms returns an event at 1000 but not one at 2000, so
// adjoining ranges never return an event twice. Equal timestamps are ordered by rowid.
QList<UsageEvent> fetch(StoreDatabase& db, const QDateTime& from, const QDateTime& to) {
    auto s = db.prepare("SELECT id, timestamp, year, month, day, hour, dayKey, type, recordID, contentType, "
                        "sourceApp, sourceAppBundleId, targetApp, targetAppBundleId FROM UsageEvent "
                        "WHERE timestamp >= ? AND timestamp < ? ORDER BY timestamp, rowid");
    // An invalid date leaves its side of the range unbounded.
    s.bind(1, from.isValid() ? StoreDatabase::toStored(from) : std::numeric_limits<qint64>::min());
    s.bind(2, to.isValid() ? StoreDatabase::toStored(to) : std::numeric_limits<qint64>::max());
    QList<UsageEvent> out;
    while (s.step()) {
        // A row of a type this version does not know is no copy: skip it.
        const std::optional<UsageEventType> type = usageEventTypeFromRaw(s.text(7));
        if (!type) {
            continue;
        }
        UsageEvent e;
        // Columns are read from 0 while parameters are bound from 1, so the id is bind 1 but
        // column 0.
        e.id = s.uuid(0);
        e.timestamp = s.dateTime(1);
        e.year = s.int64(2);
        e.month = s.int64(3);
        e.day = s.int64(4);
        e.hour = s.int64(5);
        e.dayKey = s.text(6);
        e.type = *type;
        e.recordID = s.optUuid(8);
        if (!s.isNull(9)) e.contentType = clipRecordTypeFromRaw(s.text(9));
        e.sourceApp = s.optText(10);
        e.sourceAppId = s.optText(11);
        e.targetApp = s.optText(12);
        e.targetAppId = s.optText(13);
        out.append(e);
    }
    return out;
}

}  // namespace UsageEventTable
