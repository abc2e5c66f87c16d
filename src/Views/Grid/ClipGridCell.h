#pragma once

#include "Models/ClipRecord.h"
#include "Base/ColorScheme.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Utils/Video/VideoFileMetadata.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ClipCardView;
class AppState;
#include "Views/MainWindow/ClipRecordPopoverWindow.h"
class ClipRecordQueries;
class QMenu;

// One cell of the clip grid: hosts the clip's card, draws the selection
// through it, and owns the card's interactions: a click selects, a double
// click pastes, a drag carries the clip out, a right click opens the context
// menu (ending with the clip's actions panel when it has conversions), and
// the clip's detail popover (and, through the actions panel manager,
// its actions panel) opens beside it whenever the shared state names its clip.
//
// Every action first reads the clip again from the store: a clip that is gone
// is never pasted, copied, dragged or deleted.
class ClipGridCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int itemWidth = 248;
    static constexpr int itemHeight = 224;
    static constexpr int dragThresholdSquared = 36;

    explicit ClipGridCell(QWidget* parent = nullptr);
    ~ClipGridCell() override;

    void configure(const ClipRecord& record, AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                   ColorScheme colorScheme, std::optional<QUuid> selectedClipRecordID,
                   std::optional<QUuid> detailPopoverClipRecordID, std::optional<QUuid> actionsPopoverClipRecordID,
                   std::function<void(const ClipRecord&)> onDelete);
    void renderCard();
    // Brings the card's relative date up to date without rebuilding the card.
    void refreshRelativeDate();
    void prepareForReuse();

    const std::optional<ClipRecord>& record() const { return record_; }
    std::optional<QUuid> representedRecordID() const { return representedRecordID_; }
    ClipCardView* visualView() const { return visualView_; }
    bool isSelectedCard() const;
    ClipRecordPopoverWindow* detailPopover() const { return detailPopover_; }
    const std::optional<QByteArray>& videoThumbnail() const { return videoThumbnail_; }
    bool isDragging() const { return isDragging_; }

    // The context menu as it would open now (built anew on every right click).
    QMenu* makeContextMenu();

    // Menu actions.
    void pasteMenuItem();
    void pasteAsPlainTextMenuItem();
    void copyMenuItem();
    void deleteMenuItem();
    void moveToSpaceMenuItem(const QUuid& spaceID);
    void createSpaceMenuItem();
    // Opens the clip's actions panel (its text and colour conversions).
    void actionsMenuItem();
    // Whether the clip has conversions to offer.
    static bool hasActions(const ClipRecord& record);
    // Whether the clip has a plain text to paste (image clips have none).
    bool canPasteAsPlainText() const;

    void selectCard();
    void updateDetailPopover();
    void updateActionsPopover();
    void closePresentedPopovers();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // How much of the clip a gesture reads: all of it (drag), as
    // much as a view shows (byte fields, files and the first part of a long
    // text), or the list row.
    enum class ClipRecordRead { whole, shown, row };
    std::optional<ClipRecord> currentRecord(ClipRecordRead read = ClipRecordRead::whole) const;
    // Runs `action` with the whole clip as stored now (paste, copy): at once for
    // most clips, when it is read for a clip too long to read on this thread.
    void withWholeRecord(std::function<void(const ClipRecord&)> action);
    std::optional<FileRecord> firstVideoFile() const;
    void handleVideoThumbnailUpdated(const QUuid& recordID, const QUuid& fileID,
                                     const std::optional<QByteArray>& thumbnail,
                                     const std::optional<QString>& videoMetadata);
    void startDrag();
    void closePopover(QPointer<ClipRecordPopoverWindow>& popover);

    ClipCardView* visualView_ = nullptr;
    std::optional<ClipRecord> record_;
    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;
    ColorScheme colorScheme_ = ColorScheme::light;
    std::optional<QUuid> selectedClipRecordID_;
    std::optional<QUuid> detailPopoverClipRecordID_;
    std::optional<QUuid> actionsPopoverClipRecordID_;
    std::function<void(const ClipRecord&)> onDelete_;
    std::optional<QByteArray> videoThumbnail_;
    std::optional<VideoFileMetadata> videoMetadata_;
    std::optional<QList<FileRecord>> files_;
    std::optional<QUuid> representedRecordID_;
    QPointer<ClipRecordPopoverWindow> detailPopover_;
    bool isDragging_ = false;
    std::optional<QPoint> mouseDownLocationInWindow_;
    NotificationObserverToken videoObserver_;
};
