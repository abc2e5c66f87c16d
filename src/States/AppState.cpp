/*
 * Holds the panel's shared state and signals its changes. Each setter compares first, stores the
 * value and then emits, so a slot that reads the state back sees the new value. The larger
 * operations are built from these setters and rely on their order to keep the selection, the two
 * popovers and the search fields in step.
 */
#include "States/AppState.h"

#include "Utils/Notifications/NotificationCenter.h"
#include "Utils/Notifications/Notifications.h"

AppState::AppState(QObject* parent) : QObject(parent), selectedClipSpace_(historyClipSpace()) {}

void AppState::setSelectedClipRecord(const std::optional<ClipRecord>& record) {
    // Same means both absent or both present with one id. The right side reads selectedClipRecord_
    // only when both are present.
    const bool same = record.has_value() == selectedClipRecord_.has_value() &&
                      (!record || record->id == selectedClipRecord_->id);
    selectedClipRecord_ = record;  // keeps the freshest copy of the same clip
    if (!same) {
        Q_EMIT selectedClipRecordChanged();
    }
}

void AppState::setDraggingClipRecordID(const std::optional<QUuid>& id) {
    if (draggingClipRecordID_ != id) {
        draggingClipRecordID_ = id;
        Q_EMIT draggingClipRecordIDChanged();
    }
}

void AppState::setDraggingClipRecordStartedAt(const std::optional<QDateTime>& at) {
    if (draggingClipRecordStartedAt_ != at) {
        draggingClipRecordStartedAt_ = at;
        Q_EMIT draggingClipRecordStartedAtChanged();
    }
}

void AppState::setActionsPopoverClipRecordID(const std::optional<QUuid>& id) {
    if (actionsPopoverClipRecordID_ != id) {
        actionsPopoverClipRecordID_ = id;
        Q_EMIT actionsPopoverClipRecordIDChanged();
    }
}

void AppState::setDetailPopoverClipRecordID(const std::optional<QUuid>& id) {
    if (detailPopoverClipRecordID_ != id) {
        detailPopoverClipRecordID_ = id;
        Q_EMIT detailPopoverClipRecordIDChanged();
    }
}

void AppState::setSelectedClipSpace(const ClipSpace& space) {
    // A fresher copy of the same space (renamed, new icon) notifies too, so
    // every view that shows the selected space's name follows it.
    if (space == selectedClipSpace_) {
        return;
    }
    selectedClipSpace_ = space;
    Q_EMIT selectedClipSpaceChanged();
}

void AppState::setSearchQuery(const QString& query) {
    if (searchQuery_ != query) {
        searchQuery_ = query;
        Q_EMIT searchQueryChanged();
    }
}

void AppState::setSearchResetRevision(int revision) {
    if (searchResetRevision_ != revision) {
        searchResetRevision_ = revision;
        Q_EMIT searchResetRevisionChanged();
    }
}

void AppState::setSearchExpanded(bool expanded) {
    if (isSearchExpanded_ != expanded) {
        isSearchExpanded_ = expanded;
        Q_EMIT searchExpandedChanged();
    }
}

void AppState::setSelectedPreferenceTab(PreferenceTab tab) {
    if (selectedPreferenceTab_ != tab) {
        selectedPreferenceTab_ = tab;
        Q_EMIT selectedPreferenceTabChanged();
    }
}

// Selects first, so slots of the popover signal already see the new clip. A closed popover stays
// closed; only showDetailPopover opens one.
void AppState::updateSelectedClipRecord(const std::optional<ClipRecord>& record) {
    setSelectedClipRecord(record);
    if (!record) {
        setDetailPopoverClipRecordID(std::nullopt);
    } else if (detailPopoverClipRecordID_) {
        setDetailPopoverClipRecordID(record->id);
    }
}

void AppState::selectClipRecord(const std::optional<ClipRecord>& record, bool) {
    updateSelectedClipRecord(record);
}

// Closes the actions popover before the detail popover opens, so the two are not set together.
void AppState::showDetailPopover(const ClipRecord& record) {
    setSelectedClipRecord(record);
    setActionsPopoverClipRecordID(std::nullopt);
    setDetailPopoverClipRecordID(record.id);
}

// Any open popover is closed, even one for another clip: open on A, a toggle for B closes it and
// leaves A selected.
void AppState::toggleDetailPopover(const ClipRecord& record) {
    if (detailPopoverClipRecordID_) {
        setDetailPopoverClipRecordID(std::nullopt);
        return;
    }
    showDetailPopover(record);
}

// Needs both the id and the start time. With a limit of 5, a drag begun 3 seconds ago gives its id
// and one begun 6 seconds ago gives nothing.
std::optional<QUuid> AppState::currentDraggingClipRecordID(double maxAgeSeconds) const {
    if (!draggingClipRecordID_ || !draggingClipRecordStartedAt_) {
        return std::nullopt;
    }
    const double age = double(draggingClipRecordStartedAt_->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    if (age <= maxAgeSeconds) {
        return draggingClipRecordID_;
    }
    return std::nullopt;
}

void AppState::exitSearchMode() {
    setSearchQuery(QString());
    // Raised directly, so observers are told on each exit even when the query was already empty.
    ++searchResetRevision_;
    Q_EMIT searchResetRevisionChanged();
    setSearchExpanded(false);
    // Posted last, when the search state is already reset.
    NotificationCenter::defaultCenter().post(Notifications::SearchBoxLostFocus{});
}
