#include "States/AppState.h"
#include "support/TestEnvironment.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/MainWindow/SearchBox.h"

#include <QTest>
#include <QLineEdit>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The box's single-shot timer of this interval.
QTimer* timerOf(const SearchBox& box, int intervalMs) {
    for (QTimer* timer : box.findChildren<QTimer*>()) {
        if (timer->isSingleShot() && timer->interval() == intervalMs) {
            return timer;
        }
    }
    return nullptr;
}
}  // namespace

TEST(GridSearchBox, DebouncesTheQueryAndClearsAtOnce) {
    AppState state;
    SearchBox box(&state);
    int searches = 0;
    box.recordSearch = [&] { ++searches; };
    QTimer* debounce = timerOf(box, SearchBox::queryDebounceMs);
    QTimer* tracking = timerOf(box, SearchBox::searchTrackingDelayMs);
    ASSERT_TRUE(debounce && tracking);
    // Every value the query takes, and whether the debounce had run out then.
    QStringList written;
    bool writtenWhileWaiting = false;
    QObject::connect(&state, &AppState::searchQueryChanged, &box, [&] {
        written << state.searchQuery();
        writtenWhileWaiting = writtenWhileWaiting || debounce->isActive();
    });
    box.expandSearchBox();
    EXPECT_TRUE(state.isSearchExpanded());

    // Two edits before the debounce runs out (no event is handled in
    // between, so it cannot): only the last one is written, once it ran out.
    box.setDraftQuery(QStringLiteral("a"));
    EXPECT_TRUE(debounce->isActive());
    box.setDraftQuery(QStringLiteral("ab"));
    EXPECT_TRUE(debounce->isActive());
    EXPECT_TRUE(state.searchQuery().isEmpty());
    ASSERT_TRUE(pelutest::waitUntil([&] { return state.searchQuery() == QStringLiteral("ab"); }));
    EXPECT_EQ(written.join(u'|').toStdString(), "ab");  // "a" was never written
    EXPECT_FALSE(writtenWhileWaiting);
    ASSERT_TRUE(pelutest::waitUntil([&] { return searches == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracking->isActive());  // nothing left to count
    EXPECT_EQ(searches, 1);

    // Emptying the field clears the query at once.
    box.setDraftQuery(QString());
    EXPECT_TRUE(state.searchQuery().isEmpty());
    EXPECT_FALSE(debounce->isActive());

    // Blank text reaches the query but is never counted.
    box.setDraftQuery(QStringLiteral("   "));
    EXPECT_FALSE(tracking->isActive());
    ASSERT_TRUE(pelutest::waitUntil([&] { return state.searchQuery() == QStringLiteral("   "); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracking->isActive());
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(written.join(u'|').toStdString(), "ab||   ");
    EXPECT_FALSE(writtenWhileWaiting);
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
    QTimer* debounce = timerOf(box, SearchBox::queryDebounceMs);
    ASSERT_TRUE(debounce);
    EXPECT_FALSE(debounce->isActive());
    QCoreApplication::processEvents();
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
