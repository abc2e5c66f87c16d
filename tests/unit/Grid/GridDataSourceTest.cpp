/*
 * Checks how the grid's data source turns each new list of ids into removals, insertions and moves
 * relative to the list applied before. The calls build on one another, since every apply()
 * replaces the stored order that the next one is compared with.
 */
#include "Views/Grid/ClipGridDataSource.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
QList<QUuid> makeIds(int n) {
    QList<QUuid> ids;
    for (int i = 0; i < n; ++i) ids.append(QUuid::createUuid());
    return ids;
}
}  // namespace

TEST(GridDataSource, ReportsOnlyTheNeededRemovalsInsertionsAndMoves) {
    ClipGridDataSource source;
    const QList<QUuid> ids = makeIds(6);
    auto first = source.apply(ids);
    EXPECT_EQ(first.inserted, ids);
    EXPECT_TRUE(first.removed.isEmpty());

    // The same list changes nothing.
    EXPECT_TRUE(source.apply(ids).isEmpty());

    // One new clip at the front: one insertion, nothing moves.
    QList<QUuid> withNew = ids;
    const QUuid fresh = QUuid::createUuid();
    withNew.prepend(fresh);
    auto inserted = source.apply(withNew);
    EXPECT_EQ(inserted.inserted, QList<QUuid>{fresh});
    EXPECT_TRUE(inserted.removed.isEmpty());
    EXPECT_TRUE(inserted.moved.isEmpty());

    // A pasted clip goes to the front: exactly that clip moves.
    QList<QUuid> pasted = withNew;
    // Lifting index 4 to the front pushes four clips down by one place, yet only the lifted clip
    // may be reported as moved.
    pasted.move(4, 0);
    auto moved = source.apply(pasted);
    EXPECT_EQ(moved.moved, QList<QUuid>{withNew[4]});
    EXPECT_TRUE(moved.inserted.isEmpty());

    // A deletion removes only that clip.
    QList<QUuid> deleted = pasted;
    const QUuid gone = deleted.takeAt(2);
    auto removed = source.apply(deleted);
    EXPECT_EQ(removed.removed, QList<QUuid>{gone});
    EXPECT_TRUE(removed.moved.isEmpty());
    EXPECT_EQ(source.indexOf(gone), -1);
    EXPECT_EQ(source.indexOf(deleted[3]), 3);
    EXPECT_EQ(source.itemIdentifiers(), deleted);
}

TEST(GridDataSource, ReversedListMovesAllButOne) {
    ClipGridDataSource source;
    QList<QUuid> ids = makeIds(5);
    source.apply(ids);
    std::reverse(ids.begin(), ids.end());
    const auto changes = source.apply(ids);
    // In a reversed list no two clips keep their relative order, so just one can stay put and the
    // other four move. The set check makes sure that none is reported twice.
    EXPECT_EQ(changes.moved.size(), 4);
    EXPECT_EQ(QSet<QUuid>(changes.moved.begin(), changes.moved.end()).size(), 4);
}
