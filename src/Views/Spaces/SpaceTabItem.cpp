/*
 * Draws one tab and turns clicks, menu choices and drops into changes elsewhere. configure()
 * stores what the bar decided and passes it to the icon and name views, while a rename request
 * only goes out through onEditingIdChanged_ and takes effect when a new configuration comes back.
 * Hover, drop highlight, emoji picker and the last click are kept here, and backgroundColor() and
 * handleClick() combine such state with the configuration. A drop is resolved to a clip id and
 * passed to the space store, whose work may still be running when the event is answered.
 */
#include "Views/Spaces/SpaceTabItem.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "States/AppState.h"
#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "Base/Logging.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Spaces/SpaceIconView.h"
#include "Views/Spaces/SpaceNameView.h"
#include "Views/Spaces/SpaceTabBarMetrics.h"
#include "Views/Spaces/SpaceTabItemContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

PELU_LOGGING_CATEGORY(lcSpaceTabItem, "space-tab-item")

namespace {
constexpr int leadingPadding = 6;
constexpr int iconSize = 20;
constexpr int iconSpacing = 4;

QColor primaryTint(const QWidget& w, qreal opacity) {
    QColor c = w.palette().color(QPalette::WindowText);
    c.setAlphaF(float(opacity));
    return c;
}
}  // namespace

SpaceTabItem::SpaceTabItem(AppState* appState, std::function<void(std::optional<QUuid>)> onEditingIdChanged,
                           QWidget* parent)
    : QWidget(parent), appState_(appState), onEditingIdChanged_(std::move(onEditingIdChanged)) {
    setObjectName(QStringLiteral("SpaceTabItem"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    iconView_ = new SpaceIconView(this);
    nameView_ = new SpaceNameView(this);
    nameView_->setOnEditingIdChanged([this](std::optional<QUuid> id) {
        if (onEditingIdChanged_) onEditingIdChanged_(id);
    });
    iconView_->onShowEmojiPickerChanged = [this](bool show) { setShowEmojiPicker(show); };
}

qint64 SpaceTabItem::monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool SpaceTabItem::configure(const Configuration& configuration) {
    if (configuration == configuration_) {
        return false;
    }
    // Read before configuration_ is overwritten, because isEditing() looks at the stored
    // configuration; the comparisons below depend on that order.
    const bool wasEditing = isEditing();
    const bool spaceChanged = !(configuration.space == configuration_.space);
    const bool hoverTurnedOff = configuration_.showsHoverBackground && !configuration.showsHoverBackground;
    configuration_ = configuration;
    // Clearing the flag means a hover from before does not come back when the background is
    // allowed again; the pointer has to enter once more.
    if (hoverTurnedOff || !configuration_.showsHoverBackground) {
        isHovered_ = false;
    }
    setAcceptDrops(!configuration_.isReorderPreview);
    if (configuration_.isReorderPreview) {
        isDropTargeted_ = false;
    }
    iconView_->setSpace(configuration_.space);
    nameView_->setSpace(configuration_.space);
    // The floating copy of a reorder drag is drawn at 0.95 opacity.
    iconView_->setAdaptiveForeground(!configuration_.isReorderPreview);
    nameView_->setAdaptiveForeground(!configuration_.isReorderPreview);
    if (configuration_.isReorderPreview && !graphicsEffect()) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.95);
        setGraphicsEffect(effect);
    } else if (!configuration_.isReorderPreview && graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
    if (wasEditing != isEditing()) {
        nameView_->setEditing(isEditing());
    }
    // Editing changes trailingPadding() from 8 to 6, so a switch in either direction needs a new
    // layout even if the space is the same.
    if (spaceChanged || wasEditing != isEditing()) {
        updateGeometry();
        layoutChildren();
    }
    update();
    return true;
}

void SpaceTabItem::setShowEmojiPicker(bool show) {
    // The icon view reports picker changes back to this method; the flag is set before the views
    // are told, so a report of the same value ends here.
    if (show == isShowEmojiPicker_) {
        return;
    }
    isShowEmojiPicker_ = show;
    // The name view learns first, so the focus the picker takes does not end a rename.
    nameView_->setEmojiPickerPresented(show);
    iconView_->setShowEmojiPicker(show);
}

// The first match wins: a selected tab keeps its 0.12 tint under a drag, so the drop highlight
// shows only on tabs that are not selected.
QColor SpaceTabItem::backgroundColor() const {
    if (configuration_.isReorderPreview) return Qt::transparent;
    if (configuration_.isSelected) return primaryTint(*this, 0.12);
    if (isDropTargeted_) return primaryTint(*this, 0.06);
    if (isHovered_ && configuration_.showsHoverBackground) return primaryTint(*this, 0.06);
    return Qt::transparent;
}

QSize SpaceTabItem::sizeHint() const {
    return {leadingPadding + iconSize + iconSpacing + nameView_->sizeHint().width() + trailingPadding(), 28};
}

int SpaceTabItem::naturalWidth() const { return fixedWidth() + nameView_->naturalWidth(); }

int SpaceTabItem::fixedWidth() const { return leadingPadding + iconSize + iconSpacing + trailingPadding(); }

QSize SpaceTabItem::minimumSizeHint() const { return {leadingPadding + iconSize + trailingPadding(), 20}; }

void SpaceTabItem::setNameWidthLimit(int limit) {
    // The bar sets the limit on every layout: only a new one asks for another
    // layout, or the bar would lay itself out (and repaint) forever.
    if (limit == nameView_->nameWidthLimit()) {
        return;
    }
    nameView_->setNameWidthLimit(limit);
    updateGeometry();
}

void SpaceTabItem::layoutChildren() {
    iconView_->move(leadingPadding, (height() - iconSize) / 2);
    const int x = leadingPadding + iconSize + iconSpacing;
    // At the minimum width of 34 outside a rename, the room left is 34 - 30 - 8 = -4, which the
    // clamp turns into an empty name view.
    nameView_->setGeometry(x, 0, std::max(0, width() - x - trailingPadding()), height());
}

bool SpaceTabItem::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // The name grew or shrank (typing in the rename field): the bar lays the tabs out again.
        updateGeometry();
        layoutChildren();
    }
    return QWidget::event(event);
}

void SpaceTabItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void SpaceTabItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2 wide rename outline is centred on this path, so an inset of 1 keeps it inside the
    // widget. A tab 28 high gets a frame of 26 and radius 13, which makes the ends half circles.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = std::min<qreal>(99, frame.height() / 2);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, radius, radius);
    const QColor fill = backgroundColor();
    if (fill.alpha() > 0) {
        painter.fillPath(capsule, fill);
    }
    if (isEditing()) {
        painter.strokePath(capsule, QPen(palette().color(QPalette::Highlight), 2));
    }
}

void SpaceTabItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    isHovered_ = configuration_.showsHoverBackground;
    update();
}

void SpaceTabItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    isHovered_ = false;
    update();
}

void SpaceTabItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        handleClick(event->position(), monotonicMs());
    }
    QWidget::mouseReleaseEvent(event);
}

// Both limits are inclusive, and comparing squares avoids a root: an offset of (3, 4) gives 25
// against 36 and counts, (5, 4) gives 41 and does not. Without an earlier click the answer is
// false.
bool SpaceTabItem::isDoubleClick(std::optional<qint64> lastAtMs, std::optional<QPointF> lastAt, qint64 nowMs,
                                 const QPointF& position) {
    if (!lastAtMs || !lastAt) {
        return false;
    }
    const QPointF d = position - *lastAt;
    return nowMs - *lastAtMs <= doubleClickIntervalMs &&
           d.x() * d.x() + d.y() * d.y() <= doubleClickDistance * doubleClickDistance;
}

// A single click acts at once instead of waiting for a possible second one, so the second click of
// a pair runs the selection step again before it starts a rename or opens the picker. A click
// during a rename leaves selection and search alone.
void SpaceTabItem::handleClick(const QPointF& p, qint64 nowMs) {
    if (configuration_.suppressTapAfterDrag || configuration_.isReorderPreview) {
        return;  // the release that ends a reorder drag
    }
    if (isEditing()) {
        if (p.x() <= iconZoneWidth) {
            setShowEmojiPicker(true);
        }
        lastClickAtMs_ = nowMs;
        lastClickLocation_ = p;
        return;
    }
    if (appState_) {
        if (appState_->selectedClipSpace().id == configuration_.space.id) {
            Notifications::post(Notifications::ClipRecordListScrollToTop{});
        } else {
            appState_->setSelectedClipSpace(configuration_.space);
        }
        appState_->exitSearchMode();
    }
    if (isDoubleClick(lastClickAtMs_, lastClickLocation_, nowMs, p) && !isHistoryTab()) {
        if (p.x() > iconZoneWidth) {
            onRename();
        } else {
            setShowEmojiPicker(true);
        }
    }
    // The stored click is not reset after a double click, so a third quick click is measured
    // against the second and can count as another one.
    lastClickAtMs_ = nowMs;
    lastClickLocation_ = p;
}

// Asks for the rename and changes nothing in the tab itself; editing begins once configure()
// brings this id back as editingSpaceId.
void SpaceTabItem::onRename() {
    const QUuid id = configuration_.space.id;
    auto callback = onEditingIdChanged_;
    if (!callback) {
        return;
    }
    if (configuration_.editingSpaceId && *configuration_.editingSpaceId != id) {
        // End the other tab's rename first, then start this one.
        callback(std::nullopt);
        // Using this as the context drops the pending call if the tab is destroyed meanwhile;
        // callback and id are copies, so later changes to the tab do not alter the call.
        QTimer::singleShot(100, this, [callback, id] { callback(id); });
        return;
    }
    callback(id);
}

void SpaceTabItem::contextMenuEvent(QContextMenuEvent* event) {
    if (configuration_.isReorderPreview) {
        return;
    }
    // popup() returns at once, so the actions run later; the guarded pointer turns them into
    // no-ops if the tab is gone by then.
    QPointer<SpaceTabItem> self(this);
    QMenu* menu = SpaceTabItemContextMenu::make(
        configuration_.space, appState_,
        [self] {
            if (self) self->onRename();
        },
        [self] {
            if (self) self->setShowEmojiPicker(true);
        },
        this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SpaceTabItem::dragEnterEvent(QDragEnterEvent* event) {
    // Only format names are checked here, so a tab may light up for text whose drop is refused
    // later, when handleClipRecordDrop() finds no clip id.
    if (configuration_.isReorderPreview || !SpaceTabBarMetrics::offersDropType(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    isDropTargeted_ = true;
    update();
}

void SpaceTabItem::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    isDropTargeted_ = false;
    update();
}

void SpaceTabItem::dropEvent(QDropEvent* event) {
    isDropTargeted_ = false;
    update();
    // Qt gives a source object only for drags started in this application, and that decides
    // whether the in-app id may be used.
    const bool fromThisProcess = event->source() != nullptr;
    if (handleClipRecordDrop(event->mimeData(), fromThisProcess)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

bool SpaceTabItem::handleClipRecordDrop(const QMimeData* mimeData, bool fromThisProcess) {
    const ClipSpace space = configuration_.space;
    const std::optional<QUuid> fallback =
        fromThisProcess && appState_ ? appState_->currentDraggingClipRecordID(10) : std::nullopt;
    const QStringList formats = mimeData ? mimeData->formats() : QStringList();
    qCInfo(lcSpaceTabItem).noquote() << QStringLiteral(
                                            "📥 收到卡片 drop: space=%1, spaceID=%2, providers=%3, "
                                            "draggingClipRecordID=%4, providerDetails=%5")
                                            .arg(space.name, space.id.toString(QUuid::WithoutBraces).toUpper())
                                            .arg(mimeData ? 1 : 0)
                                            .arg(fallback ? fallback->toString(QUuid::WithoutBraces).toUpper()
                                                          : QStringLiteral("nil"),
                                                 mimeData ? QStringLiteral("types=[%1] suggestedName=nil")
                                                                .arg(formats.join(u','))
                                                          : QStringLiteral("none"));
    // Having the format does not guarantee an id: loading may still yield nothing, in which case
    // the fallback is used, and the second check catches the lack of both.
    const bool canLoad = ClipRecordInternalDrag::canLoadRecordID(mimeData);
    if (!canLoad && !fallback) {
        qCCritical(lcSpaceTabItem) << "❌ drop 无法解析卡片 ID，provider 与应用内兜底都为空";
        return false;
    }
    // The payload names the clip that was dragged; the in-app id only stands in without it.
    const std::optional<QUuid> providerID = canLoad ? ClipRecordInternalDrag::loadRecordID(mimeData) : std::nullopt;
    const std::optional<QUuid> recordID = providerID ? providerID : fallback;
    if (!recordID) {
        qCCritical(lcSpaceTabItem) << "❌ drop 无法解析卡片 ID，provider 与应用内兜底都为空";
        return false;
    }
    const QString recordText = recordID->toString(QUuid::WithoutBraces).toUpper();
    if (!providerID) {
        qCInfo(lcSpaceTabItem).noquote() << "🧭 使用应用内拖拽兜底卡片 ID: " + recordText;
    }
    ClipSpaceStorageService* store = SpaceStoreAccess::spaces();
    if (!store) {
        return false;
    }
    // A drop on the History tab takes the clip out of its space instead of moving it to another
    // one.
    QFuture<void> filing;
    if (space.id != historyClipSpaceID()) {
        qCInfo(lcSpaceTabItem).noquote() << "📦 准备移动卡片到 Space: recordID=" + recordText +
                                                ", targetSpaceID=" + space.id.toString(QUuid::WithoutBraces).toUpper();
        filing = store->moveRecordToSpace(*recordID, space.id);
    } else {
        qCInfo(lcSpaceTabItem).noquote() << "📤 将卡片移出 Space: recordID=" + recordText;
        filing = store->removeRecordFromSpace(*recordID);
    }
    QPointer<AppState> state(appState_);
    // The continuation runs in the thread of qApp and does not touch the tab, which may be gone by
    // then; the drag state is cleared only after the store has finished. Returning true means the
    // request was handed over, not that it is complete.
    filing.then(qApp, [state] {
        if (state) {
            state->setDraggingClipRecordID(std::nullopt);
            state->setDraggingClipRecordStartedAt(std::nullopt);
        }
    });
    return true;
}
