#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// How long history clips stay in the history. Raw values are the case names.
struct HistoryRetentionDuration {
    enum Value { oneDay, oneWeek, oneMonth, oneYear, forever };

    constexpr HistoryRetentionDuration(Value v = oneYear) : value(v) {}
    constexpr operator Value() const { return value; }

    static const QList<HistoryRetentionDuration>& allCases();
    // Exact, case-sensitive match against the raw values.
    static std::optional<HistoryRetentionDuration> fromRaw(QStringView raw);
    QString rawValue() const;

    // The cut-off below which history clips are erased: one day, seven days,
    // one calendar month or one calendar year before referenceDate, computed
    // on the local calendar (a month back from 31 March is the last day of
    // February). None for `forever` or when the date cannot be computed.
    std::optional<QDateTime> cutoffDate(const QDateTime& referenceDate) const;

    Value value;
};

inline QString rawValue(HistoryRetentionDuration duration) { return duration.rawValue(); }
inline size_t qHash(HistoryRetentionDuration duration, size_t seed = 0) {
    return ::qHash(int(duration.value), seed);
}
