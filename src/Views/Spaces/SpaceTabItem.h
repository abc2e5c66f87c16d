#pragma once

#include "Models/ClipSpace.h"

#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QMimeData;
class SpaceIconView;
class SpaceNameView;

// One tab of the spaces bar: History or a user space, its icon and name in a
// capsule. A click selects the space (or, when it already is selected,
// scrolls the list to its top) and leaves search; a second click within
// 0.3 s and 6 points starts the rename, or opens the emoji picker when it
// lands on the icon (the first 28 points). It carries the tab's context menu
// and files clips dropped on it. The bar owns selection, rename and drag
// state and hands them in through configure().
class SpaceTabItem : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 doubleClickIntervalMs = 300;
    static constexpr qreal doubleClickDistance = 6;
    static constexpr qreal iconZoneWidth = 28;

    struct Configuration {
        ClipSpace space;
        bool isSelected = false;
        std::optional<QUuid> editingSpaceId;
        bool isReorderPreview = false;
        bool showsHoverBackground = true;
        bool suppressTapAfterDrag = false;

        bool operator==(const Configuration&) const = default;
    };

    SpaceTabItem(AppState* appState, std::function<void(std::optional<QUuid>)> onEditingIdChanged,
                 QWidget* parent = nullptr);

    // Takes the bar's state for this tab; returns whether anything changed
    // (the bar hands every tab its state whenever any of it changes).
    bool configure(const Configuration& configuration);
    const Configuration& configuration() const { return configuration_; }
    const ClipSpace& space() const { return configuration_.space; }
    bool isHistoryTab() const { return configuration_.space.id == historyClipSpaceID(); }
    bool isEditing() const {
        return configuration_.editingSpaceId && *configuration_.editingSpaceId == configuration_.space.id;
    }
    bool isHovered() const { return isHovered_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    bool isShowEmojiPicker() const { return isShowEmojiPicker_; }
    void setShowEmojiPicker(bool show);
    // The background fill the tab draws now (transparent when none).
    QColor backgroundColor() const;
    int trailingPadding() const { return isEditing() ? 6 : 8; }

    SpaceIconView* iconView() const { return iconView_; }
    SpaceNameView* nameView() const { return nameView_; }

    // A release at `position` (tab coordinates) `nowMs` milliseconds into a
    // monotonic clock: the tab's click handling.
    void handleClick(const QPointF& position, qint64 nowMs);
    static bool isDoubleClick(std::optional<qint64> lastAtMs, std::optional<QPointF> lastAt, qint64 nowMs,
                              const QPointF& position);
    void onRename();
    // Files the dropped clip: the private clip-id payload first; the in-app
    // drag id only for a drop that comes from this process. Returns whether
    // the drop was taken. Foreign content files nothing.
    bool handleClipRecordDrop(const QMimeData* mimeData, bool fromThisProcess);
    // Gives room to the name when the bar is short of it.
    void setNameWidthLimit(int limit);

    QSize sizeHint() const override;
    // The width without the bar's limit on the name.
    int naturalWidth() const;
    // The width of everything but the name.
    int fixedWidth() const;
    QSize minimumSizeHint() const override;

    static qint64 monotonicMs();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutChildren();

    QPointer<AppState> appState_;
    std::function<void(std::optional<QUuid>)> onEditingIdChanged_;
    Configuration configuration_;
    SpaceIconView* iconView_ = nullptr;
    SpaceNameView* nameView_ = nullptr;
    bool isHovered_ = false;
    bool isShowEmojiPicker_ = false;
    bool isDropTargeted_ = false;
    std::optional<qint64> lastClickAtMs_;
    std::optional<QPointF> lastClickLocation_;
};
