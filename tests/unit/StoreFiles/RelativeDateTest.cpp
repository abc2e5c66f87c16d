/*
 * Pins the wording of relative dates with a table of moments measured against one fixed noon, so
 * the result does not depend on the day of the run. The shared language is set to English first,
 * because the expected texts are English.
 */
#include "Utils/Text/DateUtils.h"
#include "Utils/Localization/L10n.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativeDateTest, LargestWholeCalendarUnitDecides) {
    L10n::shared().setLanguage(QStringLiteral("en"));
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    // Units count only when complete: two days less a minute is still "yesterday". Months follow
    // the calendar: from 31 January to 15 March just one is complete, hence "last month".
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {now.addSecs(-30), "now"},
        {now, "now"},
        {now.addSecs(3600), "now"},  // the future
        {now.addSecs(-60), "1 minute ago"},
        {now.addSecs(-59 * 60), "59 minutes ago"},
        {now.addSecs(-3600), "1 hour ago"},
        {now.addSecs(-(23 * 3600 + 59 * 60)), "23 hours ago"},
        {now.addDays(-1), "yesterday"},
        {now.addDays(-2).addSecs(60), "yesterday"},
        {now.addDays(-2), "2 days ago"},
        {now.addDays(-3), "3 days ago"},
        {now.addDays(-6), "6 days ago"},
        {now.addDays(-7), "last week"},
        {now.addDays(-13), "last week"},
        {now.addDays(-14), "2 weeks ago"},
        {QDateTime(QDate(2026, 1, 31), QTime(12, 0)), "last month"},
        {now.addMonths(-1), "last month"},
        {now.addMonths(-3), "3 months ago"},
        {now.addYears(-1), "last year"},
        {now.addYears(-3).addDays(-40), "3 years ago"},
    };
    for (const auto& c : cases) {
        // The table row's date is printed on failure, as the line number is the same for all rows.
        EXPECT_EQ(DateUtils::relativeDescription(c.date, now).toStdString(), c.text)
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

}  // namespace
