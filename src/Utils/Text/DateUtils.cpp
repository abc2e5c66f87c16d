/*
 * Describes how long ago a moment was, using the largest calendar unit that has fully passed. The
 * span is split into years, months, weeks, days, hours and minutes, and the first non-zero one
 * picks the text. Smaller units are dropped, so a year and eleven months reads as last year.
 */
#include "Utils/Text/DateUtils.h"

#include "Utils/Localization/L10n.h"

#include <optional>

namespace DateUtils {

namespace {

// The localised text of a "date." key, its number filled in.
QString dateText(const char* key, std::optional<int> count = std::nullopt) {
    const QString name = QString::fromLatin1(key);
    return count ? L10n::shared().text(name, *count) : L10n::shared().text(name);
}

// Whole calendar units from `from` to `to` (from <= to), largest first, each
// smaller unit counting what remains after the larger ones.
struct Elapsed {
    int years = 0;
    int months = 0;
    int weeks = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;
};

Elapsed elapsedBetween(const QDateTime& from, const QDateTime& to) {
    Elapsed result;
    // The difference in year numbers may be one too many, so the loop steps back until the
    // anniversary is not after `to`. From 31 December to 1 January it starts at 1 and ends at 0.
    // Months and days are corrected likewise.
    int years = to.date().year() - from.date().year();
    while (years > 0 && from.addYears(years) > to) {
        --years;
    }
    QDateTime anchor = from.addYears(years);
    int months = (to.date().year() - anchor.date().year()) * 12 + to.date().month() -
                 anchor.date().month();
    while (months > 0 && anchor.addMonths(months) > to) {
        --months;
    }
    // Each unit is counted from the moved anchor, so nothing is counted twice. Adding months
    // clamps to the month's end: 31 January plus one month is the last day of February.
    anchor = anchor.addMonths(months);
    int days = static_cast<int>(anchor.date().daysTo(to.date()));
    while (days > 0 && anchor.addDays(days) > to) {
        --days;
    }
    anchor = anchor.addDays(days);
    const qint64 seconds = std::max<qint64>(0, anchor.secsTo(to));
    result.years = years;
    result.months = months;
    // 17 days give 2 weeks and 3 days.
    result.weeks = days / 7;
    result.days = days % 7;
    result.hours = static_cast<int>(seconds / 3600);
    result.minutes = static_cast<int>((seconds % 3600) / 60);
    return result;
}

}  // namespace

QString relativeDescription(const QDateTime& date) {
    return relativeDescription(date, QDateTime::currentDateTime());
}

QString relativeDescription(const QDateTime& date, const QDateTime& now) {
    // An invalid date or one in the future reads as now, which also ensures the order
    // elapsedBetween relies on.
    if (!date.isValid() || !now.isValid() || date >= now) {
        return dateText("date.now");
    }
    // Both go to local time, so that days and months are counted on the same local calendar.
    const Elapsed e = elapsedBetween(date.toLocalTime(), now.toLocalTime());
    if (e.years >= 1) {
        return e.years == 1 ? dateText("date.last_year") : dateText("date.x_years_ago", e.years);
    }
    if (e.months >= 1) {
        return e.months == 1 ? dateText("date.last_month")
                             : dateText("date.x_months_ago", e.months);
    }
    if (e.weeks >= 1) {
        return e.weeks == 1 ? dateText("date.last_week") : dateText("date.x_weeks_ago", e.weeks);
    }
    // A day counts once the same clock time is reached again, not at midnight: 23:00 seen at 08:00
    // next morning is 9 hours ago, not yesterday.
    if (e.days >= 1) {
        if (e.days == 1) {
            return dateText("date.yesterday");
        }
        return e.days == 2 ? dateText("date.day_before_yesterday")
                           : dateText("date.x_days_ago", e.days);
    }
    if (e.hours >= 1) {
        return e.hours == 1 ? dateText("date.1_hour_ago") : dateText("date.x_hours_ago", e.hours);
    }
    if (e.minutes >= 1) {
        return e.minutes == 1 ? dateText("date.1_minute_ago")
                              : dateText("date.x_minutes_ago", e.minutes);
    }
    // Less than a full minute has passed.
    return dateText("date.now");
}

}  // namespace DateUtils
