/*
 * Drives an AppState with no window around it and checks the rules between its values: which sets
 * are silent, how the detail popover follows the selection, when a drag counts as current, and
 * what leaving search resets. Each test starts from a new state and reads results back through its
 * getters. QSignalSpy counts from its construction, so the spies come before the calls they count.
 */
#include "States/AppState.h"
#include "Utils/Notifications/NotificationCenter.h"
#include "Utils/Notifications/Notifications.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The popover test tells two clips apart by id alone, so each call must yield a new id.
ClipRecord stateClip() { return ClipRecord::create(ClipRecordType::text); }

TEST(AppState, EqualValuesNotifyNobody) {
    AppState state;
    QSignalSpy selection(&state, &AppState::selectedClipRecordChanged);
    QSignalSpy space(&state, &AppState::selectedClipSpaceChanged);
    QSignalSpy query(&state, &AppState::searchQueryChanged);
    QSignalSpy tab(&state, &AppState::selectedPreferenceTabChanged);
    ClipRecord record = stateClip();
    state.setSelectedClipRecord(record);
    record.text = QStringLiteral("changed later");  // the same clip, fresher copy
    state.setSelectedClipRecord(record);
    // A new state already holds these three values, so a signal here would mean a setter that does
    // not compare first.
    state.setSelectedClipSpace(historyClipSpace());
    state.setSearchQuery(QString());
    state.setSelectedPreferenceTab(PreferenceTab::general);
    // Two sets, one signal: the second replaces the stored copy without telling listeners.
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(space.count(), 0);
    EXPECT_EQ(query.count(), 0);
    EXPECT_EQ(tab.count(), 0);
    EXPECT_EQ(state.selectedClipRecord()->text, QStringLiteral("changed later"));
}

TEST(AppState, TheDetailPopoverFollowsTheSelection) {
    AppState state;
    const ClipRecord first = stateClip();
    const ClipRecord second = stateClip();
    state.selectClipRecord(first, false);
    EXPECT_FALSE(state.isDetailPopoverPresented());  // stays closed

    // Set first so that showing the detail popover has an actions popover to close.
    state.setActionsPopoverClipRecordID(first.id);
    state.showDetailPopover(first);
    EXPECT_EQ(state.detailPopoverClipRecordID(), first.id);
    EXPECT_FALSE(state.actionsPopoverClipRecordID());

    state.selectClipRecord(second, true);
    EXPECT_EQ(state.detailPopoverClipRecordID(), second.id);

    state.toggleDetailPopover(first);  // closes rather than moves
    EXPECT_FALSE(state.isDetailPopoverPresented());
    state.toggleDetailPopover(first);
    EXPECT_EQ(state.detailPopoverClipRecordID(), first.id);

    state.selectClipRecord(std::nullopt, false);
    EXPECT_FALSE(state.isDetailPopoverPresented());
}

TEST(AppState, ADragCountsWhileFreshAndIsNotClearedWhenStale) {
    AppState state;
    const QUuid id = QUuid::createUuid();
    state.setDraggingClipRecordID(id);
    EXPECT_EQ(state.currentDraggingClipRecordID(10), std::nullopt);  // no start time
    // Ages of 9 and 11 seconds lie on either side of the 10 second limit.
    state.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc().addSecs(-9));
    EXPECT_EQ(state.currentDraggingClipRecordID(10), id);
    state.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc().addSecs(-11));
    EXPECT_EQ(state.currentDraggingClipRecordID(10), std::nullopt);
    // Asking about a stale drag only reads: id and start time stay until something else clears
    // them.
    EXPECT_EQ(state.draggingClipRecordID(), id);
    EXPECT_TRUE(state.draggingClipRecordStartedAt());
}

TEST(AppState, LeavingSearchModeAlwaysRaisesTheRevisionAndDropsTheFocus) {
    AppState state;
    int lostFocus = 0;
    // The lambda refers to lostFocus, which is declared earlier and so outlives the token.
    auto token = NotificationCenter::defaultCenter().addObserver<Notifications::SearchBoxLostFocus>(
        nullptr, nullptr, [&](const auto&) { ++lostFocus; });
    QSignalSpy revision(&state, &AppState::searchResetRevisionChanged);
    QSignalSpy expanded(&state, &AppState::searchExpandedChanged);
    state.exitSearchMode();  // empty and collapsed already
    EXPECT_EQ(state.searchResetRevision(), 1);
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_EQ(lostFocus, 1);
    state.setSearchQuery(QStringLiteral("abc"));
    state.setSearchExpanded(true);
    state.exitSearchMode();
    EXPECT_TRUE(state.searchQuery().isEmpty());
    EXPECT_FALSE(state.isSearchExpanded());
    EXPECT_EQ(state.searchResetRevision(), 2);
}

}  // namespace
