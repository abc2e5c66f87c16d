/*
 * Plain value passed from the usage store to its reader, compared field by field.
 */
#pragma once

#include "Services/Store/UsageAppStat.h"
#include "Services/Store/UsageContentTypeStat.h"
#include "Services/Store/UsageHourStat.h"
#include "Services/Store/UsagePeakDay.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Everything the statistics window shows, built whole from every usage event.
struct UsageStatsSummary {
    // Absent when there are no events.
    std::optional<QDateTime> firstRecordedAt;
    qint64 copyCount = 0;
    QList<UsageAppStat> copySourceAppsTop10;
    // Leaves out copies without a content type.
    QList<UsageContentTypeStat> copyTypeDistribution;
    qint64 pasteCount = 0;
    QList<UsageAppStat> pasteTargetAppsTop10;
    qint64 windowOpenCount = 0;
    // Days with an event of any kind, even just a search.
    qint64 activeDaysCount = 0;
    QList<UsageHourStat> hourlyActivity;  // always 24 rows, hours 0 to 23
    qint64 searchCount = 0;
    // Absent without copies or pastes.
    std::optional<UsagePeakDay> peakActivityDay;

    bool operator==(const UsageStatsSummary&) const = default;
};
