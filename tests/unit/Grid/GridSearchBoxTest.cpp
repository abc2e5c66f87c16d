#include "States/AppState.h"
#include "support/TestEnvironment.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/MainWindow/SearchBox.h"

#include <QElapsedTimer>
#include <QTest>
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

TEST(GridSearchBox, ControlFSelectsTheTextSoTypingReplacesTheSearch) {
    AppState state;
    SearchBox box(&state);
    box.recordSearch = [] {};
    box.show();
    box.expandSearchBox();
    box.setDraftQuery(QStringLiteral("hsl("));
    box.textField()->deselect();
    box.textField()->clearFocus();

    // Focused by Control+F (the panel's shortcut posts the request).
    Notifications::post(Notifications::SearchBoxRequestFocus{});
    EXPECT_EQ(box.textField()->selectedText(), QStringLiteral("hsl("));
    QTest::keyClicks(box.textField(), QStringLiteral("rgb"));
    EXPECT_EQ(box.draftQuery(), QStringLiteral("rgb"));

    // Control+F while the field has the keyboard selects the text as well.
    QTest::keyClick(box.textField(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(box.textField()->selectedText(), QStringLiteral("rgb"));
    QTest::keyClicks(box.textField(), QStringLiteral("hwb"));
    EXPECT_EQ(box.draftQuery(), QStringLiteral("hwb"));
}
