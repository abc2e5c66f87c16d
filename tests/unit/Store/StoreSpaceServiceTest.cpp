/*
 * Checks how spaces are numbered, renamed, deleted and filled with clips, and what each of these
 * does to the clips inside. The service's calls return futures, so each test waits for one to
 * finish before it reads the stored result back through the fixture's queries. Sort orders
 * normally go up in steps of 1000, and a clip belongs to at most one space at a time. Where a test
 * needs an order or creation time the service would not hand out, it writes the row straight into
 * the table.
 */
#include "Storage/Clips/ClipSpaceTable.h"
#include "Utils/Localization/L10n.h"
#include "StoreTestSupport.h"
#include "support/Reads.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// Keeps the sequence in which the query lists the spaces, so comparing with a list checks both the
// numbers and the sorting.
QList<double> orders(StoreFixture& f) {
    QList<double> out;
    for (const ClipSpace& s : f.queries.spaces()) out.append(s.sortOrder);
    return out;
}

// Goes around the service, which would pick the sort order itself, and returns the new id for
// later lookups.
QUuid insertSpace(StoreFixture& f, const QString& name, double order, const QDateTime& created) {
    const ClipSpace space(QUuid::createUuid(), name, QStringLiteral("x"), IconType::emoji, order, created);
    auto db = f.container->openConnection();
    ClipSpaceTable::insert(*db, space);
    return space.id;
}

}  // namespace

TEST(StoreSpaceService, NewSpacesGoAfterTheLargestOrder) {
    StoreFixture f;
    const QUuid a = f.createSpace(QStringLiteral("A"));
    const QUuid b = f.createSpace(QStringLiteral("B"));
    // The first space in an empty store gets 1000, the next one the largest order plus 1000.
    EXPECT_EQ(orders(f), (QList<double>{1000, 2000}));
    EXPECT_EQ(pelutest::elementOrFail(f.queries.spaces(), 0, QStringLiteral("spaces")).id, a);
    // A space ordered by its creation time (like the sample space) sorts last,
    // and the next new one goes after it.
    const QDateTime created = QDateTime::currentDateTimeUtc();
    // Seconds since the reference date run far beyond 2000, so this space becomes the new maximum.
    insertSpace(f, QStringLiteral("Examples"), secondsSinceReferenceDate(created), created);
    f.createSpace(QStringLiteral("C"));
    const QList<ClipSpace> spaces = f.queries.spaces();
    ASSERT_EQ(spaces.size(), 4);
    // The new space continues from that large value, not from the 2000 of B.
    EXPECT_DOUBLE_EQ(spaces[3].sortOrder, secondsSinceReferenceDate(created) + 1000);
    Q_UNUSED(b);
}

TEST(StoreSpaceService, EmptyNameAndIconGetDefaults) {
    StoreFixture f;
    const QUuid id = f.spaces.createSpace(QString(), QString(), IconType::emoji).result().value();
    const ClipSpace space = pelutest::storedSpace(f.queries, id);
    EXPECT_EQ(space.name, L10n::shared().text(QStringLiteral("general.untitled")));
    // Which default icon is picked is left open; it only has to come from the list.
    EXPECT_TRUE(ClipSpaceStorageService::defaultIcons().contains(space.icon));
    EXPECT_EQ(space.iconType, IconType::emoji);
    // Only an empty name is replaced. Two blanks count as a name and are stored untrimmed.
    const QUuid blank = f.spaces.createSpace(QStringLiteral("  "), QStringLiteral("🎯"), IconType::emoji).result().value();
    EXPECT_EQ(pelutest::storedSpace(f.queries, blank).name, QStringLiteral("  "));
    EXPECT_EQ(ClipSpaceStorageService::defaultIcons().size(), 12);
    EXPECT_EQ(ClipSpaceStorageService::defaultIcons().first(), QStringLiteral("\U0001F534"));
    EXPECT_EQ(ClipSpaceStorageService::defaultIcons().last(), QStringLiteral("\U0001F7EA"));
}

// Spaces are sorted by their order, or by creation time in seconds where the order is 0, and equal
// keys by creation time. Here the keys are 5, 7, 7 and a very large number, which become 1000,
// 2000, 3000 and 4000.
TEST(StoreSpaceService, NormalisingRenumbersByKeyAndLeavesNumberedSpacesAlone) {
    StoreFixture f;
    const QDateTime t0 = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QUuid zeroOrder = insertSpace(f, QStringLiteral("zero"), 0, t0);           // key: its creation time
    const QUuid small = insertSpace(f, QStringLiteral("small"), 5, t0.addDays(1));
    // Inserted ahead of the earlier one of the pair, so insertion order alone would give the wrong
    // result.
    const QUuid tieLate = insertSpace(f, QStringLiteral("tie late"), 7, t0.addDays(3));
    const QUuid tieEarly = insertSpace(f, QStringLiteral("tie early"), 7, t0.addDays(2));
    f.spaces.normalizeSpaceSortOrders().waitForFinished();
    QList<QUuid> ids;
    for (const ClipSpace& s : f.queries.spaces()) ids.append(s.id);
    EXPECT_EQ(ids, (QList<QUuid>{small, tieEarly, tieLate, zeroOrder}));
    EXPECT_EQ(orders(f), (QList<double>{1000, 2000, 3000, 4000}));
    // A second run over spaces already numbered must change nothing.
    f.spaces.normalizeSpaceSortOrders().waitForFinished();
    EXPECT_EQ(orders(f), (QList<double>{1000, 2000, 3000, 4000}));
}

TEST(StoreSpaceService, ReorderNumbersListedSpacesByPosition) {
    StoreFixture f;
    const QUuid a = f.createSpace(QStringLiteral("A"));
    const QUuid b = f.createSpace(QStringLiteral("B"));
    const QUuid c = f.createSpace(QStringLiteral("C"));  // 3000, not listed
    // Each id gets its position times 1000, and an unknown id still uses up its place: b is 1000,
    // the stranger would be 2000, a is 3000. The unlisted c keeps its number, even though it now
    // equals that of a.
    f.spaces.reorderSpaces({b, QUuid::createUuid(), a}).waitForFinished();
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, b).sortOrder, 1000);
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, a).sortOrder, 3000);
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, c).sortOrder, 3000);
    // The first c would give 1000, a gives 2000, and the second c overrides with 3000.
    f.spaces.reorderSpaces({c, a, c}).waitForFinished();  // a repeated id keeps its later position
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, c).sortOrder, 3000);
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, a).sortOrder, 2000);
    // An empty list touches nothing, so b still has its 1000 from the first call.
    f.spaces.reorderSpaces({}).waitForFinished();
    EXPECT_DOUBLE_EQ(pelutest::storedSpace(f.queries, b).sortOrder, 1000);
}

TEST(StoreSpaceService, MovingListsTheClipFirstInItsOneSpace) {
    StoreFixture f;
    const QUuid s1 = f.createSpace(QStringLiteral("one"));
    const QUuid s2 = f.createSpace(QStringLiteral("two"));
    const QUuid a = f.addText(QStringLiteral("a"));
    const QUuid b = f.addText(QStringLiteral("b"));
    f.spaces.moveRecordToSpace(a, s1).waitForFinished();
    f.spaces.moveRecordToSpace(b, s1).waitForFinished();
    // The clip added to the space last is listed first.
    EXPECT_EQ(f.spaceIds(s1), (QList<QUuid>{b, a}));
    QThread::msleep(3);  // timestamps have millisecond resolution
    f.spaces.moveRecordToSpace(a, s1).waitForFinished();  // again: to the top
    EXPECT_EQ(f.spaceIds(s1), (QList<QUuid>{a, b}));
    f.spaces.moveRecordToSpace(a, s2).waitForFinished();
    // Moving to another space takes the clip out of the old one; it is never listed in both.
    EXPECT_EQ(f.spaceIds(s1), QList<QUuid>{b});
    EXPECT_EQ(f.spaceIds(s2), QList<QUuid>{a});
    // Changing spaces does not raise the render revision.
    EXPECT_EQ(f.record(a).renderRevision, 0);
    // The history pseudo-space is no stored space: nothing changes.
    f.spaces.moveRecordToSpace(a, historyClipSpaceID()).waitForFinished();
    EXPECT_EQ(f.record(a).space, s2);
    // All the moves left the history in its own order, and clips that are not hidden stay listed
    // there while in a space.
    EXPECT_EQ(f.historyIds(), (QList<QUuid>{b, a}));
}

// A clip that is hidden and in no space would be listed nowhere, so both ways of losing a space,
// removal and deletion of the space, have to clear the hidden flag.
TEST(StoreSpaceService, HiddenClipsLeavingTheirSpaceReturnToTheHistory) {
    StoreFixture f;
    const QUuid space = f.createSpace(QStringLiteral("S"));
    const QUuid removed = f.addText(QStringLiteral("removed"), true);
    const QUuid orphaned = f.addText(QStringLiteral("orphaned"), true);
    const QUuid shown = f.addText(QStringLiteral("shown"));
    for (const QUuid& id : {removed, orphaned, shown}) f.spaces.moveRecordToSpace(id, space).waitForFinished();
    EXPECT_EQ(f.historyIds(), QList<QUuid>{shown});

    f.spaces.removeRecordFromSpace(removed).waitForFinished();
    ClipRecord record = f.record(removed);
    EXPECT_FALSE(record.space);
    EXPECT_FALSE(record.spaceAddedAt);
    EXPECT_FALSE(record.isHiddenInHistory());

    // Moving between spaces keeps the flag.
    const QUuid other = f.createSpace(QStringLiteral("T"));
    f.spaces.moveRecordToSpace(orphaned, other).waitForFinished();
    EXPECT_TRUE(f.record(orphaned).isHiddenInHistory());
    // Moved back so that deleting this space affects the clip.
    f.spaces.moveRecordToSpace(orphaned, space).waitForFinished();

    f.spaces.deleteSpace(space).waitForFinished();
    EXPECT_FALSE(f.queries.space(space));
    // Deleting a space keeps its clips and only detaches them. Unlike removeRecordFromSpace, it
    // does not clear spaceAddedAt.
    record = f.record(orphaned);
    EXPECT_FALSE(record.space);
    EXPECT_FALSE(record.isHiddenInHistory());
    EXPECT_TRUE(record.spaceAddedAt);  // left as it was
    const QList<QUuid> history = f.historyIds();
    // Checks presence only, not the order in which the clips return.
    for (const QUuid& id : {removed, orphaned, shown}) EXPECT_TRUE(history.contains(id));
}

TEST(StoreSpaceService, UpdateWritesOnlyGivenValues) {
    StoreFixture f;
    const QUuid id = f.createSpace(QStringLiteral("Name"));
    // A nullopt leaves the stored value alone, so only the icon changes here.
    f.spaces.updateSpace(id, std::nullopt, QStringLiteral("🍀"), std::nullopt).waitForFinished();
    ClipSpace space = pelutest::storedSpace(f.queries, id);
    EXPECT_EQ(space.name, QStringLiteral("Name"));
    EXPECT_EQ(space.icon, QStringLiteral("🍀"));
    // An empty name is a given value, not a missing one; createSpace would have replaced it with
    // the untitled default.
    f.spaces.updateSpace(id, QString(), std::nullopt, IconType::symbol).waitForFinished();
    space = pelutest::storedSpace(f.queries, id);
    EXPECT_EQ(space.name, QString());  // stored as given, no substitution
    EXPECT_EQ(space.iconType, IconType::symbol);
    EXPECT_DOUBLE_EQ(space.sortOrder, 1000);
    // Unknown ids are passed over: updating one creates no space, and deleting one removes none.
    f.spaces.updateSpace(QUuid::createUuid(), QStringLiteral("x"), std::nullopt, std::nullopt).waitForFinished();
    f.spaces.deleteSpace(QUuid::createUuid()).waitForFinished();
    EXPECT_EQ(f.queries.spaces().size(), 1);
}
