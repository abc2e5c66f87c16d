#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "States/PreferenceTab.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <optional>

// The shared UI state of the main panel. One instance exists for the process.
// Every field notifies its observers only when its value really changes;
// the selected clip compares by its store identity (its id), the selected
// space by its whole value, so a renamed space notifies.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    const std::optional<ClipRecord>& selectedClipRecord() const { return selectedClipRecord_; }
    void setSelectedClipRecord(const std::optional<ClipRecord>& record);

    std::optional<QUuid> draggingClipRecordID() const { return draggingClipRecordID_; }
    void setDraggingClipRecordID(const std::optional<QUuid>& id);

    std::optional<QDateTime> draggingClipRecordStartedAt() const { return draggingClipRecordStartedAt_; }
    void setDraggingClipRecordStartedAt(const std::optional<QDateTime>& at);

    std::optional<QUuid> actionsPopoverClipRecordID() const { return actionsPopoverClipRecordID_; }
    void setActionsPopoverClipRecordID(const std::optional<QUuid>& id);

    std::optional<QUuid> detailPopoverClipRecordID() const { return detailPopoverClipRecordID_; }
    void setDetailPopoverClipRecordID(const std::optional<QUuid>& id);

    const ClipSpace& selectedClipSpace() const { return selectedClipSpace_; }
    void setSelectedClipSpace(const ClipSpace& space);

    const QString& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const QString& query);

    int searchResetRevision() const { return searchResetRevision_; }
    void setSearchResetRevision(int revision);

    bool isSearchExpanded() const { return isSearchExpanded_; }
    void setSearchExpanded(bool expanded);

    PreferenceTab selectedPreferenceTab() const { return selectedPreferenceTab_; }
    void setSelectedPreferenceTab(PreferenceTab tab);

    bool isDetailPopoverPresented() const { return detailPopoverClipRecordID_.has_value(); }

    // Changes the selection; an open detail popover moves to the new clip or
    // closes with no selection. The popover never animates a move here, so it
    // jumps whether or not the caller (the keyboard) asks for a move without animation.
    void selectClipRecord(const std::optional<ClipRecord>& record, bool movesDetailPopoverWithoutAnimation);
    void showDetailPopover(const ClipRecord& record);
    void toggleDetailPopover(const ClipRecord& record);
    // The dragged clip's id while the drag is at most maxAgeSeconds old; changes nothing.
    std::optional<QUuid> currentDraggingClipRecordID(double maxAgeSeconds) const;
    void exitSearchMode();

Q_SIGNALS:
    void selectedClipRecordChanged();
    void draggingClipRecordIDChanged();
    void draggingClipRecordStartedAtChanged();
    void actionsPopoverClipRecordIDChanged();
    void detailPopoverClipRecordIDChanged();
    void selectedClipSpaceChanged();
    void searchQueryChanged();
    void searchResetRevisionChanged();
    void searchExpandedChanged();
    void selectedPreferenceTabChanged();

private:
    void updateSelectedClipRecord(const std::optional<ClipRecord>& record);

    std::optional<ClipRecord> selectedClipRecord_;
    std::optional<QUuid> draggingClipRecordID_;
    std::optional<QDateTime> draggingClipRecordStartedAt_;
    std::optional<QUuid> actionsPopoverClipRecordID_;
    std::optional<QUuid> detailPopoverClipRecordID_;
    ClipSpace selectedClipSpace_;
    QString searchQuery_;
    int searchResetRevision_ = 0;
    bool isSearchExpanded_ = false;
    PreferenceTab selectedPreferenceTab_ = PreferenceTab::general;
};
