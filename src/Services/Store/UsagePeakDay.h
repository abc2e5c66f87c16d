#pragma once

#include <QString>

// The day with the most copies and pastes together, by its day key ("2025-03-07").
struct UsagePeakDay {
    QString dayKey;
    qint64 count = 0;

    bool operator==(const UsagePeakDay&) const = default;
};
