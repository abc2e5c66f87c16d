/*
 * Fills an event and works out its local calendar fields once, in the constructor. Changing the
 * timestamp later leaves those fields and dayKey as they were.
 */
#include "Models/UsageEvent.h"

UsageEvent::UsageEvent(QUuid id, QDateTime timestamp, UsageEventType type, std::optional<QUuid> recordID,
                       std::optional<ClipRecordType> contentType, std::optional<QString> sourceApp,
                       std::optional<QString> sourceAppId, std::optional<QString> targetApp,
                       std::optional<QString> targetAppId)
    : id(id), timestamp(std::move(timestamp)), type(type), recordID(recordID), contentType(contentType),
      sourceApp(std::move(sourceApp)), sourceAppId(std::move(sourceAppId)),
      targetApp(std::move(targetApp)), targetAppId(std::move(targetAppId)) {
    // The parameter of the same name has already been moved from, so the member is read.
    const QDateTime local = this->timestamp.toLocalTime();
    const QDate date = local.date();
    // An invalid timestamp leaves the numbers at 0, and dayKey becomes 0000-00-00.
    if (date.isValid()) {
        year = date.year();
        month = date.month();
        day = date.day();
        hour = local.time().isValid() ? local.time().hour() : 0;
    }
    // Padding turns 2024, 3, 7 into 2024-03-07, so four-digit years sort by date as plain text.
    dayKey = QStringLiteral("%1-%2-%3")
                 .arg(year, 4, 10, QLatin1Char('0'))
                 .arg(month, 2, 10, QLatin1Char('0'))
                 .arg(day, 2, 10, QLatin1Char('0'));
}

UsageEvent UsageEvent::create(UsageEventType type) {
    return UsageEvent(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), type);
}
