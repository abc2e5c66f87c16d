#pragma once

#include <QString>

#include <optional>

// One application of a top-ten ranking: the name it is shown under, its
// identifier when known, and how many events it had.
struct UsageAppStat {
    QString appName;                  // never empty
    std::optional<QString> appId;  // never empty when present
    qint64 count = 0;                 // at least 1

    bool operator==(const UsageAppStat&) const = default;
};
