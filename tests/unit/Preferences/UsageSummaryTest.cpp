// The usage summary: counts, rankings, distribution, hours and the peak day,
// from plain event lists and from the store.
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ModelContainer.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-built events to makeSummary and compares counts, rankings and days, then repeats the
// essentials through the storage service on an in-memory store. Events come from small builders:
// at() places them at half past an hour on a day of March 2026 in local time, event() adds a fresh
// id, and copyFrom() and pasteInto() fill in the application. A null name or identifier leaves
// that field unset, which the grouping tests tell apart from a blank one.
QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 30), Qt::LocalTime); }

// Leaves contentType unset, so a copy built directly with this counts as untyped.
UsageEvent event(UsageEventType type, int day = 14, int hour = 9) {
    return UsageEvent(QUuid::createUuid(), at(day, hour), type);
}

UsageEvent copyFrom(const char* name, const char* appId, ClipRecordType type = ClipRecordType::text, int day = 14) {
    UsageEvent e = event(UsageEventType::copy, day);
    e.contentType = type;
    if (name) e.sourceApp = QString::fromUtf8(name);
    if (appId) e.sourceAppId = QString::fromUtf8(appId);
    return e;
}

// Fills the target fields where copyFrom fills the source fields, because pastes are ranked by the
// application they go to.
UsageEvent pasteInto(const char* name, const char* appId, int day = 14) {
    UsageEvent e = event(UsageEventType::paste, day);
    e.contentType = ClipRecordType::text;
    if (name) e.targetApp = QString::fromUtf8(name);
    if (appId) e.targetAppId = QString::fromUtf8(appId);
    return e;
}

TEST(UsageSummary, AnEmptyStoreGivesZerosAnd24EmptyHours) {
    const UsageStatsSummary s = UsageStatsStorageService::makeSummary({});
    EXPECT_FALSE(s.firstRecordedAt);
    EXPECT_EQ(s.copyCount + s.pasteCount + s.windowOpenCount + s.searchCount + s.activeDaysCount, 0);
    EXPECT_TRUE(s.copySourceAppsTop10.isEmpty());
    EXPECT_TRUE(s.pasteTargetAppsTop10.isEmpty());
    EXPECT_TRUE(s.copyTypeDistribution.isEmpty());
    // Unlike the rankings, the hour list is never short: entry h stands for hour h even without
    // events. The assertion stops the test before the loop could index past a shorter list.
    ASSERT_EQ(s.hourlyActivity.size(), 24);
    for (int h = 0; h < 24; ++h) {
        EXPECT_EQ(s.hourlyActivity[h], (UsageHourStat{h, 0}));
    }
    EXPECT_FALSE(s.peakActivityDay);
}

// The eight events fall into five groups. The identifier decides first, so both editor names join,
// while "Notes" with an identifier stays apart from the two without one. An event with an
// identifier but no name is shown under the identifier. Groups are ordered by count, then by name.
TEST(UsageSummary, ApplicationsGroupByIdentifierThenByNameWithUnknownForNeither) {
    const QList<UsageEvent> events{
        copyFrom("Editor", "org.example.editor"),  copyFrom("Editor Beta", "org.example.editor"),
        copyFrom(nullptr, "org.example.viewer"),   copyFrom("   ", nullptr),
        copyFrom(nullptr, nullptr),                copyFrom("  Notes ", nullptr),
        copyFrom("Notes", nullptr),                copyFrom("Notes", "org.other.notes"),
    };
    const QList<UsageAppStat> rows = UsageStatsStorageService::makeSummary(events).copySourceAppsTop10;
    const QList<UsageAppStat> expected{
        {QStringLiteral("Editor"), QStringLiteral("org.example.editor"), 2},  // named by the first event
        {QStringLiteral("Notes"), std::nullopt, 2},                           // trimmed names join
        {QStringLiteral("Unknown"), std::nullopt, 2},                         // blank and absent names
        {QStringLiteral("Notes"), QStringLiteral("org.other.notes"), 1},
        {QStringLiteral("org.example.viewer"), QStringLiteral("org.example.viewer"), 1},
    };
    EXPECT_EQ(rows, expected);
}

TEST(UsageSummary, TopTenKeepsTheTenLargestAndOrdersTiesByNameWithNumbersByValue) {
    QList<UsageEvent> events;
    for (int app = 1; app <= 11; ++app) {
        const QByteArray name = "App " + QByteArray::number(app);
        // Eight applications have distinct counts above 3 and take places 0 to 7, which leaves two
        // places for the three tied at 3.
        const int count = app <= 2 || app == 10 ? 3 : app + 3;  // App 1, 2, 10 tie at 3; App 3 (6) ... App 11 (14)
        for (int i = 0; i < count; ++i) {
            events.append(pasteInto(name.constData(), nullptr));
        }
    }
    const QList<UsageAppStat> rows = UsageStatsStorageService::makeSummary(events).pasteTargetAppsTop10;
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().appName, QStringLiteral("App 11"));
    // The three tied at the bottom: "App 1", "App 2", "App 10" by value; the tenth slot takes two of them.
    EXPECT_EQ(rows[8].appName, QStringLiteral("App 1"));
    // Plain text order would put "App 10" before "App 2" and give it this last place.
    EXPECT_EQ(rows[9].appName, QStringLiteral("App 2"));
}

TEST(UsageSummary, NamesCompareWithoutCaseAndWithNumbersByValue) {
    // No numeric mode is set on the collator, so the ordering of numbers by value has to come from
    // displayNameCompare itself.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"App 2", "App 10", -1}, {"App 10", "App 2", 1},  {"app 2", "App 2", 0},   {"App 007", "App 7", 0},
        {"App", "App 1", -1},    {"Zed", "alpha", 1},     {"v1.9", "v1.10", -1},   {"", "A", -1},
    };
    // The result must be exactly -1, 0 or 1. Digit runs compare as whole numbers, so "v1.9" comes
    // before "v1.10", and leading zeros do not count: "App 007" equals "App 7". A result of 0
    // therefore does not mean that the names are identical.
    for (const Case& c : cases) {
        EXPECT_EQ(UsageStatsStorageService::displayNameCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b), collator),
                  c.order)
            << c.a << " / " << c.b;
    }
}

TEST(UsageSummary, DistributionCountsTypedCopiesOnlyAndBreaksTiesByRawValue) {
    QList<UsageEvent> events;
    for (int i = 0; i < 3; ++i) {
        events.append(copyFrom("A", nullptr, ClipRecordType::text));
        events.append(copyFrom("A", nullptr, ClipRecordType::image));
    }
    events.append(copyFrom("A", nullptr, ClipRecordType::link));
    // This copy has no content type: it raises copyCount to 3 + 3 + 1 + 1 = 8, while the
    // distribution adds up to 7.
    UsageEvent untyped = event(UsageEventType::copy);
    events.append(untyped);
    const UsageStatsSummary s = UsageStatsStorageService::makeSummary(events);
    EXPECT_EQ(s.copyCount, 8);
    // Image and text tie at 3, and "image" sorts before "text" although a text copy was appended
    // first.
    const QList<UsageContentTypeStat> expected{
        {ClipRecordType::image, 3}, {ClipRecordType::text, 3}, {ClipRecordType::link, 1}};
    EXPECT_EQ(s.copyTypeDistribution, expected);
}

TEST(UsageSummary, PeakDayCountsCopiesAndPastesAndTakesTheEarlierDayOnATie) {
    // Day 20 is listed before day 12, so neither the tie nor firstRecordedAt can be decided by the
    // order of the list.
    QList<UsageEvent> events{copyFrom("A", nullptr, ClipRecordType::text, 20), pasteInto("B", nullptr, 20),
                             copyFrom("A", nullptr, ClipRecordType::text, 12), pasteInto("B", nullptr, 12)};
    // Ten events on day 25 would make it the peak if searches and window openings were counted
    // there.
    for (int i = 0; i < 5; ++i) {
        events.append(event(UsageEventType::search, 25));
        events.append(event(UsageEventType::windowOpen, 25));
    }
    const UsageStatsSummary s = UsageStatsStorageService::makeSummary(events);
    // Guards the dereference on the next line, since the peak day is optional.
    ASSERT_TRUE(s.peakActivityDay);
    EXPECT_EQ(*s.peakActivityDay, (UsagePeakDay{QStringLiteral("2026-03-12"), 2}));
    EXPECT_EQ(s.activeDaysCount, 3);  // the day of searches counts as active
    EXPECT_EQ(s.searchCount, 5);
    EXPECT_EQ(s.windowOpenCount, 5);
    EXPECT_EQ(s.firstRecordedAt, at(12, 9));
}

TEST(UsageSummary, HoursCountEveryTypeAndSkipHoursOutsideTheDay) {
    QList<UsageEvent> events{event(UsageEventType::copy, 14, 0), event(UsageEventType::search, 14, 23),
                             event(UsageEventType::windowOpen, 14, 23)};
    UsageEvent odd = event(UsageEventType::paste, 14, 5);
    // Overrides the hour that the constructor took from the time. The event then counts neither
    // under 5, which shows that the hour field is read and not the timestamp, nor under 24, which
    // would lie past the end of the list.
    odd.hour = 24;
    events.append(odd);
    const UsageStatsSummary s = UsageStatsStorageService::makeSummary(events);
    ASSERT_EQ(s.hourlyActivity.size(), 24);
    EXPECT_EQ(s.hourlyActivity[0].count, 1);
    EXPECT_EQ(s.hourlyActivity[23].count, 2);
    EXPECT_EQ(s.hourlyActivity[5].count, 0);
    EXPECT_EQ(s.pasteCount, 1);  // still counted in its type's total
}

TEST(UsageSummaryStore, ReadsRecordedEventsAndSkipsRowsOfUnknownType) {
    auto container = ModelContainer::inMemory();
    UsageStatsStorageService usage(container);
    usage.recordCopy(ClipRecordSource{QStringLiteral("Editor"), QStringLiteral("org.example.editor")},
                     ClipRecordType::text, QUuid::createUuid());
    usage.recordWindowOpen();
    // Waits for the last of the three records; the counts below rely on the two earlier ones
    // having been written by then.
    usage.recordSearch().waitForFinished();
    {
        auto db = container->openConnection();
        // Written in plain SQL because the record methods offer no way to store an unknown type.
        // The scope around it drops the connection before the summary is requested.
        db->exec("INSERT INTO UsageEvent(id, timestamp, year, month, day, hour, dayKey, type) "
                 "VALUES ('8E4C2A0B-5D7E-4F3A-9C1B-2A3B4C5D6E7F', 0, 2026, 3, 14, 9, '2026-03-14', 'teleport')");
    }
    const UsageStatsSummaryResult result = usage.cumulativeSummary().result();
    // Must hold before the summary is dereferenced; the error text goes into the failure message.
    ASSERT_TRUE(result.succeeded()) << result.errorDescription.toStdString();
    EXPECT_EQ(result.summary->copyCount, 1);
    EXPECT_EQ(result.summary->windowOpenCount, 1);
    EXPECT_EQ(result.summary->searchCount, 1);
    EXPECT_EQ(result.summary->copySourceAppsTop10.size(), 1);
}

TEST(UsageSummaryStore, AStoreErrorComesBackAsAnErrorAndTheServiceGoesOn) {
    auto container = ModelContainer::inMemory();
    UsageStatsStorageService usage(container);
    // Takes the table away beneath a running service, so the next query fails inside the store.
    container->openConnection()->exec("DROP TABLE UsageEvent");
    const UsageStatsSummaryResult failed = usage.cumulativeSummary().result();
    EXPECT_FALSE(failed.succeeded());
    EXPECT_FALSE(failed.errorDescription.isEmpty());
    usage.recordSearch().waitForFinished();  // logged, not thrown
    // The table is built again by hand and the same service object is asked, so one failure must
    // not have left it stuck. The search recorded in between had no table to go to.
    container->openConnection()->exec(
        "CREATE TABLE UsageEvent(id TEXT, timestamp INTEGER, year INTEGER, month INTEGER, day INTEGER, hour INTEGER, "
        "dayKey TEXT, type TEXT, recordID TEXT, contentType TEXT, sourceApp TEXT, sourceAppBundleId TEXT, "
        "targetApp TEXT, targetAppBundleId TEXT)");
    const UsageStatsSummaryResult again = usage.cumulativeSummary().result();
    ASSERT_TRUE(again.succeeded());
    // The new table has no rows; the 24 hours show that a real summary was built.
    EXPECT_EQ(again.summary->hourlyActivity.size(), 24);
}

}  // namespace
