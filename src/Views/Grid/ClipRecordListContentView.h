#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordDeleteMode.h"
#include "Models/ClipSpace.h"
#include "Storage/Settings/PanelDockEdge.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Views/Grid/ClipGridScrollCommand.h"
#include "Views/Grid/ClipListQuery.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ClipGridView;
class AppState;
class ClipRecordQueries;

// The panel's clip list: reads the history or the selected space from the
// store (again after every commit while the panel is on screen; a hidden panel
// reads when it appears, or when its list is asked for), narrowed by the
// search text in the store,
// and tells the grid what to show. It reads a page of clips at a time: the
// first when the list appears, more as the grid or the selection nears the end
// of what is read, so neither the start nor the memory grows with the history. It moves the selection with the arrow keys, toggles
// the detail popover with Space, pastes with Return (as plain text with
// Control+Return, the keys the card's menu shows) and deletes with Delete in
// the mode of its view, and keeps the selection on a listed clip.
class ClipRecordListContentView : public QWidget {
    Q_OBJECT
public:
    ClipRecordListContentView(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                              QWidget* parent = nullptr);
    ~ClipRecordListContentView() override;

    // What Return, a double click and the menu's Paste do, and how a clip is
    // deleted; the defaults go through Services::shared().
    std::function<void(const ClipRecord&)> pasteAction;
    std::function<void(const ClipRecord&)> pasteAsPlainTextAction;
    std::function<QFuture<bool>(const QUuid&, ClipRecordDeleteMode)> deleteAction;

    // The clips read so far (a page, or more as the list was scrolled); read
    // first when commits came while the panel was hidden.
    QList<ClipRecord> displayedRecords();
    // Whether the store holds more clips after the displayed ones.
    bool hasMoreRecords() const { return hasMoreRecords_; }
    // How many clips a read takes at first, and more each time.
    static constexpr qsizetype pageSize = 120;
    bool isHistoryView() const;
    bool isHorizontal() const;
    int columns() const;

    void selectNextClipRecord(bool isHorizontal);
    void selectPreviousClipRecord(bool isHorizontal);
    void selectNextLineClipRecord(bool isHorizontal);
    void selectPreviousLineClipRecord(bool isHorizontal);
    void toggleDetailPopoverOfSelection();
    void pasteSelection();
    // Pastes the selected clip's plain text; nothing for a clip without one (an image).
    void pasteSelectionAsPlainText();
    void deleteSelection();
    void deleteClipRecord(const ClipRecord& record);
    static ClipRecordDeleteMode deleteMode(bool historyView, const ClipRecord& record);
    static std::optional<QUuid> selectionTargetIDAfterDeletingRecord(const QUuid& id, const QList<ClipRecord>& list);
    void updateSelectionAfterDeletingRecord(const QUuid& id, const std::optional<QUuid>& targetRecordID);

    // Reads the store again and refreshes the grid now (normally queued after a commit).
    void reload();
    ClipGridView* grid() const { return grid_; }
    const std::optional<ClipGridScrollCommand>& scrollCommand() const { return scrollCommand_; }
    // Overrides the docking edge (tests); otherwise the setting is followed.
    void setPanelDockEdge(PanelDockEdge edge);
    // Overrides the number of cards across a horizontal panel (tests).
    void setHorizontalCardCountOverride(std::optional<int> count) { horizontalCardCountOverride_ = count; }

Q_SIGNALS:
    void displayedRecordsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleReload();
    // Whether commits leave the list unread for now (its panel is hidden).
    bool defersReads() const;
    // Reads the first page of a list that starts over (another space or
    // search text, the panel appearing).
    void reloadFromFirstPage();
    // Reads `limit` clips of the list (one more to know whether there are more).
    QList<ClipRecord> read(qsizetype limit);
    // Reads another page when `index` is within two rows of the end of what is read.
    bool loadMoreIfNear(qsizetype index);
    void loadMoreIfScrolledNearEnd();
    void refresh();
    void setScrollCommand(ClipGridScrollTarget target, bool animated);
    void resetSelectionSoon();
    void selectFirstClip();
    void select(const std::optional<ClipRecord>& record, bool movesDetailPopoverWithoutAnimation);
    std::optional<qsizetype> selectedIndex(const QList<ClipRecord>& list) const;
    // What every arrow-key move starts from: the list, the selected clip's
    // index in it and whether the detail popover is open; none without a selection.
    struct Move {
        QList<ClipRecord> list;
        qsizetype index = 0;
        bool popoverOpen = false;
    };
    std::optional<Move> beginMove();
    void handleCrossRowScrollIfNeeded(qsizetype from, qsizetype to, bool animated);
    void scrollToRecordIfNeeded(qsizetype targetIndex, int columns, bool animated);
    bool scrollToBoundaryIfNeeded(qsizetype targetIndex, int columns, bool animated);
    void keepSelectionOnDisplayedClip(const QList<ClipRecord>& displayed);
    void registerShortcuts();
    // Runs `action` with the selected clip whole, as the store holds it now (at
    // once, or when a very long clip is read); not for a clip that is gone.
    void withWholeSelection(std::function<void(const ClipRecord&)> action);

    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;
    ClipGridView* grid_ = nullptr;
    QList<ClipRecord> records_;
    ClipListQuery query_;
    PanelDockEdge panelDockEdge_;
    std::optional<int> horizontalCardCountOverride_;
    std::optional<ClipGridScrollCommand> scrollCommand_;
    qsizetype loadLimit_ = pageSize;
    bool hasMoreRecords_ = false;
    bool startsOver_ = false;
    // Where each displayed clip stood at the last refresh, to find a neighbour
    // for a selected clip that disappears.
    QList<QUuid> lastDisplayedIDs_;
    QSet<QUuid> deletionsInFlight_;
    bool reloadQueued_ = false;
    // Commits came while reads were deferred.
    bool readDeferred_ = false;
    bool refreshing_ = false;
    NotificationObserverToken scrollToTopObserver_;
    NotificationObserverToken dockEdgeObservation_;
};
