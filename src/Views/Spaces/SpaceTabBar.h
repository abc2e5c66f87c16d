#pragma once

#include "Models/ClipSpace.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Views/Spaces/DraggedSpaceState.h"
#include "Views/Spaces/SpaceTabDragLayout.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppState;
class ClipRecordQueries;
class NewSpaceButton;
class SpaceTabItem;

// The spaces bar of a panel docked at the top or bottom: History, then every
// user space in its stored order, in a glass capsule, then the round button
// that creates a space. It keeps which tab shows as selected, the displayed
// order of the spaces (reordered by dragging a tab along the strip), selects
// the next or previous tab on the panel's space shortcuts, selects a new space
// and opens it for renaming, ends renaming when the panel hides and renumbers
// the stored order each time it comes on screen.
//
// Spaces are values read from the store: every committed change refreshes the
// displayed copies (and the selected space's copy) in place, keeping the
// displayed order, but never during a reorder drag; changes made during a drag
// show when it ends.
class SpaceTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;
    static constexpr int stripPadding = 4;
    static constexpr int tabSpacing = 4;
    static constexpr int buttonSpacing = 6;
    static constexpr qreal dragMinimumDistance = 4;
    static constexpr int tapSuppressionMs = 50;
    static constexpr int animationMs = 120;

    SpaceTabBar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);
    ~SpaceTabBar() override;

    const QList<ClipSpace>& displayedSpaces() const { return displayedSpaces_; }
    const QList<ClipSpace>& availableSpaces() const { return availableSpaces_; }
    std::optional<QUuid> editingSpaceId() const { return editingSpaceId_; }
    const std::optional<DraggedSpaceState>& draggedSpace() const { return draggedSpace_; }
    const QHash<QUuid, QRectF>& itemFrames() const { return itemFrames_; }
    bool suppressTapAfterDrag() const { return suppressTapAfterDrag_; }
    NewSpaceButton* newSpaceButton() const { return newSpaceButton_; }
    SpaceTabItem* historyTab() const { return historyTab_; }
    SpaceTabItem* tab(const QUuid& spaceID) const;

    void selectNextSpace();
    void selectPreviousSpace();
    void setEditingSpaceId(std::optional<QUuid> id);
    // The new space's id came back from the store.
    void spaceCreated(const QUuid& id);

    // The reorder gesture, in strip coordinates.
    void handleDragChanged(const QPointF& startLocation, const QPointF& location);
    void handleDragEnded();
    // Moves the space to the drop position; the new order of every displayed
    // space, or nothing when the order did not change.
    std::optional<QList<QUuid>> commitDrag(const QUuid& spaceID, int targetIndex);
    QList<ClipSpace> visibleSpacesExcludingDragged() const;
    SpaceTabDragLayout dragLayout() const;

    // Reads the stored spaces again (done on every committed store change).
    void reloadSpaces();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupNotificationObservers();
    void cleanupNotificationObservers();
    void fetchSpaceAfterInsert(const QUuid& id, int attempt);
    void selectTab(const ClipSpace& space);
    // Selects the space `step` places along the bar (history first), wrapping round.
    void stepSpace(int step);
    // Copies the stored spaces into the displayed list; after a drag the
    // displayed order stands until the store has the new one.
    void refreshDisplayedSpaces(bool keepsDisplayedOrder = false);
    // Hands every tab its state; lays the tabs out when one of them changed
    // or when `relayoutNeeded` (tabs came, went or moved).
    void configureTabs(bool relayoutNeeded = false);
    void relayout();
    void releaseTapSuppression();
    SpaceTabItem* makeTab();
    void paintStrip();
    int naturalStripWidth() const;
    QList<SpaceTabItem*> orderedTabs() const;

    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;
    QList<ClipSpace> availableSpaces_;
    QList<ClipSpace> displayedSpaces_;
    std::optional<QUuid> editingSpaceId_;
    std::optional<DraggedSpaceState> draggedSpace_;
    QHash<QUuid, QRectF> itemFrames_;
    bool suppressTapAfterDrag_ = false;
    std::vector<NotificationObserverToken> observationTokens_;

    QWidget* strip_ = nullptr;
    SpaceTabItem* historyTab_ = nullptr;
    QHash<QUuid, SpaceTabItem*> tabs_;
    NewSpaceButton* newSpaceButton_ = nullptr;
    std::optional<QPointF> gestureStart_;
    bool gestureActive_ = false;
    bool laidOut_ = false;
    QSize hintedSize_;
};
