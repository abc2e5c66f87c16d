/*
 * Gives each retention period a stored text and turns it into a cut-off moment by calendar steps
 * instead of a fixed number of seconds.
 */
#include "Storage/Settings/HistoryRetentionDuration.h"

#include "Storage/Settings/SettingsEnumeration.h"

const QList<HistoryRetentionDuration>& HistoryRetentionDuration::allCases() {
    static const QList<HistoryRetentionDuration> cases{oneDay, oneWeek, oneMonth, oneYear, forever};
    return cases;
}

QString HistoryRetentionDuration::rawValue() const {
    switch (value) {
    case oneDay: return QStringLiteral("oneDay");
    case oneWeek: return QStringLiteral("oneWeek");
    case oneMonth: return QStringLiteral("oneMonth");
    case oneYear: return QStringLiteral("oneYear");
    case forever: return QStringLiteral("forever");
    }
    return QStringLiteral("oneYear");
}

std::optional<HistoryRetentionDuration> HistoryRetentionDuration::fromRaw(QStringView raw) {
    return enumerationFromRaw<HistoryRetentionDuration>(raw);
}

std::optional<QDateTime> HistoryRetentionDuration::cutoffDate(const QDateTime& referenceDate) const {
    if (!referenceDate.isValid()) {
        return std::nullopt;
    }
    // The steps are taken in local time, so one day back keeps the clock time even when a clock
    // change makes that day 23 or 25 hours long.
    const QDateTime local = referenceDate.toLocalTime();
    QDateTime cutoff;
    switch (value) {
    case oneDay: cutoff = local.addDays(-1); break;
    case oneWeek: cutoff = local.addDays(-7); break;
    case oneMonth: cutoff = local.addMonths(-1); break;
    // From 29 February 2024 this gives 28 February 2023.
    case oneYear: cutoff = local.addYears(-1); break;
    // The same empty result as for an invalid date, so callers cannot tell the two apart.
    case forever: return std::nullopt;
    }
    if (!cutoff.isValid()) {
        return std::nullopt;
    }
    return cutoff;
}
