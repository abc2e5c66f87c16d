/*
 * Tests when the history cleanup runs and which clips it erases. The wait before the next sweep is
 * checked as a plain calculation from the last sweep, the current time and the interval. The other
 * tests put clips of chosen ages into a fixture store, mostly with a fixed clock, start the
 * service and look at the surviving clips, the recorded sweep time and the scheduled wait.
 */
#include "Services/Store/HistoryCleanupService.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Settings/SettingsStore.h"
#include "StoreTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Reads.h"
#include "support/TestEnvironment.h"

namespace {

// In nanoseconds, like second below, while scheduledWaitMs() counts milliseconds: one day is
// 86'400'000 there.
constexpr quint64 day = HistoryCleanupService::defaultCleanupInterval;
constexpr quint64 second = 1'000'000'000ULL;

// The order of the members matters: settings needs the folder's path, and cleanup takes settings
// when it is built.
struct CleanupFixture : StoreFixture {
    QTemporaryDir folder;
    SettingsStore settings{folder.filePath(QStringLiteral("settings.json"))};
    HistoryCleanupService cleanup{clips, day, settings};

    // Writes the row directly through the table, which lets a test choose the creation time. The
    // last paste is set to now, so a clip that is erased shows that a recent paste does not save
    // it.
    QUuid insertCreated(const QDateTime& created, std::optional<QUuid> space = std::nullopt) {
        ClipRecord record = ClipRecord::create(ClipRecordType::text);
        record.createdAt = created;
        record.lastPasteAt = QDateTime::currentDateTimeUtc();
        record.space = space;
        auto db = container->openConnection();
        ClipRecordTable::insert(*db, record);
        return record.id;
    }

    // The spy is connected before start(), so that a sweep that ends quickly is still counted.
    void sweepOnce() {
        QSignalSpy finished(&cleanup, &HistoryCleanupService::sweepFinished);
        cleanup.start();
        ASSERT_TRUE(pelutest::waitUntil([&] { return finished.count() == 1; }));
    }
};

}  // namespace

// The wait is what remains of the interval, but at least one second once a sweep is under way to
// being due, and zero when it is already due. With half a second left of the day the result is
// therefore one second. A last sweep in the future gives one full interval, however far ahead it
// lies.
TEST(StoreHistoryCleanup, WaitBeforeTheNextSweep) {
    const QDateTime now = QDateTime(QDate(2025, 5, 10), QTime(8, 0), Qt::UTC);
    const struct {
        const char* name;
        std::optional<QDateTime> last;
        quint64 expected;
    } cases[] = {
        {"never swept", std::nullopt, 0},
        {"exactly one interval ago", now.addDays(-1), 0},
        {"long ago", now.addYears(-3), 0},
        {"an hour ago", now.addSecs(-3600), day - 3600 * second},
        {"half a second short of a day", now.addMSecs(-(86'400'000 - 500)), second},
        {"just now", now, day},
        {"ahead of the clock", now.addDays(2), day},
        {"far ahead of the clock", QDateTime(QDate(9999, 12, 31), QTime(23, 0), Qt::UTC), day},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryCleanupService::waitBeforeNextSweep(c.last, now, day), c.expected) << c.name;
    // A short interval is never undercut below one second.
    EXPECT_EQ(HistoryCleanupService::waitBeforeNextSweep(now.addMSecs(-100), now, 2 * second), 2 * second - 100'000'000ULL);
    // Only 100 ms of the two seconds remain, which is raised to one second.
    EXPECT_EQ(HistoryCleanupService::waitBeforeNextSweep(now.addMSecs(-1900), now, 2 * second), second);
}

TEST(StoreHistoryCleanup, FirstStartSweepsAtOnceAndRecordsItsStart) {
    CleanupFixture f;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A fixed clock lets the recorded start be compared for equality below.
    f.cleanup.setClock([now] { return now; });
    const QUuid space = f.createSpace(QStringLiteral("S"));
    const QUuid old = f.insertCreated(now.addDays(-400));
    // A clip filed in a space outlives the sweep and is only hidden from the history, unlike the
    // unfiled one of the same age.
    const QUuid oldFiled = f.insertCreated(now.addDays(-400), space);
    const QUuid recent = f.insertCreated(now.addDays(-300));
    f.sweepOnce();
    EXPECT_FALSE(f.queries.record(old));
    EXPECT_TRUE(pelutest::storedRecord(f.queries, oldFiled).isHiddenInHistory());
    EXPECT_TRUE(f.queries.record(recent));
    EXPECT_EQ(f.settings.value(SettingsKeys::lastHistoryCleanupAt), now);
    EXPECT_EQ(f.cleanup.scheduledWaitMs(), 86'400'000);
    f.cleanup.start();  // a second start changes nothing
    EXPECT_EQ(f.cleanup.scheduledWaitMs(), 86'400'000);
}

TEST(StoreHistoryCleanup, ForeverErasesNothingButRecordsTheSweep) {
    CleanupFixture f;
    f.settings.setValue(SettingsKeys::historyRetentionDuration, HistoryRetentionDuration(HistoryRetentionDuration::forever));
    const QUuid ancient = f.insertCreated(QDateTime::currentDateTimeUtc().addYears(-10));
    f.sweepOnce();
    EXPECT_TRUE(f.queries.record(ancient));
    EXPECT_TRUE(f.settings.value(SettingsKeys::lastHistoryCleanupAt));
}

// Uses local times throughout, so the cutoff falls at noon on 28 February whatever the machine's
// time zone.
TEST(StoreHistoryCleanup, OneMonthIsACalendarMonth) {
    CleanupFixture f;
    f.settings.setValue(SettingsKeys::historyRetentionDuration, HistoryRetentionDuration(HistoryRetentionDuration::oneMonth));
    const QDateTime now(QDate(2025, 3, 31), QTime(12, 0), Qt::LocalTime);
    f.cleanup.setClock([now] { return now; });
    // One calendar month back from 31 March is 28 February; 30 days back would be 1 March.
    const QUuid beforeCutoff = f.insertCreated(QDateTime(QDate(2025, 2, 28), QTime(11, 59), Qt::LocalTime));
    // Exactly at the cutoff is still kept; only older clips go.
    const QUuid atCutoff = f.insertCreated(QDateTime(QDate(2025, 2, 28), QTime(12, 0), Qt::LocalTime));
    // Thirty days back from the clock would be 1 March at 12:00, so this clip from 10:00 would be
    // erased if a month were counted as 30 days.
    const QUuid firstOfMarch = f.insertCreated(QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime));
    f.sweepOnce();
    EXPECT_FALSE(f.queries.record(beforeCutoff));
    EXPECT_TRUE(f.queries.record(atCutoff));
    EXPECT_TRUE(f.queries.record(firstOfMarch));
}

TEST(StoreHistoryCleanup, RecordedTimeAheadOfTheClockWaitsAtMostOneInterval) {
    CleanupFixture f;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    f.settings.setValue(SettingsKeys::lastHistoryCleanupAt, std::optional<QDateTime>(now.addYears(5)));
    f.cleanup.setClock([now] { return now; });
    // Old enough for a sweep to erase it, so its survival shows that none ran.
    const QUuid ancient = f.insertCreated(now.addYears(-10));
    QSignalSpy finished(&f.cleanup, &HistoryCleanupService::sweepFinished);
    f.cleanup.start();
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.cleanup.scheduledWaitMs() == 86'400'000; }));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(f.queries.record(ancient));
}
