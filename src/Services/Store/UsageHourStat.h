#pragma once

#include <QtGlobal>

// How many events of any kind fell into one hour of the day (0-23).
struct UsageHourStat {
    int hour = 0;
    qint64 count = 0;

    bool operator==(const UsageHourStat&) const = default;
};
