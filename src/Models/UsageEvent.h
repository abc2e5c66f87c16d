#pragma once

#include "Models/ClipRecordType.h"
#include "Models/UsageEventType.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One counted use (copy, paste, panel shown, search). Written once by the usage
// store, never changed, never deleted with a clip or by a history sweep.
struct UsageEvent {
    QUuid id;
    QDateTime timestamp;
    qint64 year = 0;   // in the user's calendar and time zone at creation
    qint64 month = 0;
    qint64 day = 0;
    qint64 hour = 0;
    QString dayKey;    // "%04d-%02d-%02d"
    UsageEventType type = UsageEventType::copy;
    std::optional<QUuid> recordID;
    std::optional<ClipRecordType> contentType;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceAppId;
    std::optional<QString> targetApp;
    std::optional<QString> targetAppId;

    UsageEvent() = default;
    // Derives year, month, day, hour and dayKey from the timestamp in local time.
    UsageEvent(QUuid id, QDateTime timestamp, UsageEventType type,
               std::optional<QUuid> recordID = std::nullopt,
               std::optional<ClipRecordType> contentType = std::nullopt,
               std::optional<QString> sourceApp = std::nullopt,
               std::optional<QString> sourceAppId = std::nullopt,
               std::optional<QString> targetApp = std::nullopt,
               std::optional<QString> targetAppId = std::nullopt);

    // A new event stamped now with a random id.
    static UsageEvent create(UsageEventType type);

    bool operator==(const UsageEvent&) const = default;
};
