#include "States/AppState.h"
#include "support/TestEnvironment.h"
#include "Utils/Notifications.h"
#include "Views/MainWindow/SearchBox.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {
void spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}
}  // namespace

TEST(GridSearchBox, DebouncesTheQueryAndClearsAtOnce) {
    AppState state;
    SearchBox box(&state);
    int searches = 0;
    box.recordSearch = [&] { ++searches; };
    box.expandSearchBox();
    EXPECT_TRUE(state.isSearchExpanded());

    box.setDraftQuery(QStringLiteral("a"));
    spin(50);
    box.setDraftQuery(QStringLiteral("ab"));
    EXPECT_TRUE(state.searchQuery().isEmpty());
    spin(120);
    EXPECT_TRUE(state.searchQuery().isEmpty());  // "a" was never written
    ASSERT_TRUE(pelutest::waitUntil([&] { return state.searchQuery() == QStringLiteral("ab"); }));
    ASSERT_TRUE(pelutest::waitUntil([&] { return searches == 1; }));
    spin(500);
    EXPECT_EQ(searches, 1);

    // Emptying the field clears the query at once.
    box.setDraftQuery(QString());
    EXPECT_TRUE(state.searchQuery().isEmpty());

    // Blank text reaches the query but is never counted.
    box.setDraftQuery(QStringLiteral("   "));
    ASSERT_TRUE(pelutest::waitUntil([&] { return state.searchQuery() == QStringLiteral("   "); }));
    spin(500);
    EXPECT_EQ(searches, 1);
}

TEST(GridSearchBox, FollowsTheSharedStateAndItsNotifications) {
    AppState state;
    SearchBox box(&state);
    box.recordSearch = [] {};
    box.show();
    // Leaving search mode while an update is pending drops it.
    box.expandSearchBox();
    box.setDraftQuery(QStringLiteral("pending"));
    state.exitSearchMode();
    EXPECT_TRUE(box.draftQuery().isEmpty());
    EXPECT_FALSE(state.isSearchExpanded());
    spin(300);
    EXPECT_TRUE(state.searchQuery().isEmpty());

    // A query set elsewhere shows in the field.
    state.setSearchQuery(QStringLiteral("outside"));
    EXPECT_EQ(box.draftQuery(), QStringLiteral("outside"));

    // The clear control empties field and query at once.
    box.clearSearchQuery();
    EXPECT_TRUE(box.draftQuery().isEmpty());
    EXPECT_TRUE(state.searchQuery().isEmpty());

    // Command-F's notification expands a collapsed box.
    state.setSearchExpanded(false);
    Notifications::post(Notifications::SearchBoxRequestFocus{});
    EXPECT_TRUE(state.isSearchExpanded());
    ASSERT_TRUE(pelutest::waitUntil([&] { return box.width() == SearchBox::expandedWidth; }));
}
