/*
 * Runs the row of tabs from three inputs: store commits, app state signals and mouse events
 * filtered from the strip. Store data flows from availableSpaces_ into displayedSpaces_, then
 * configureTabs hands each tab its state and relayout places it, recording its frame in
 * itemFrames_. A reorder drag reads those frames to find the tab and the drop slot, and while
 * draggedSpace_ is set the displayed list stays frozen. When the drag ends, the new order is shown
 * first and written to the store afterwards.
 */
#include "Views/Spaces/SpaceTabBar.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Components/BarCapsule.h"
#include "Views/Spaces/NewSpaceButton.h"
#include "Views/Spaces/SpaceTabItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

namespace {
// 36 less 4 of padding above and below: 28.
constexpr int tabHeight = SpaceTabBar::barHeight - 2 * SpaceTabBar::stripPadding;

// Keeps the order, so comparing two results tells both whether the same spaces are there and
// whether they stand in the same order.
QList<QUuid> ids(const QList<ClipSpace>& spaces) {
    QList<QUuid> result;
    result.reserve(spaces.size());
    for (const ClipSpace& space : spaces) result.append(space.id);
    return result;
}
}  // namespace

// Both appState and modelContext may be null: without a model the bar has only the History tab,
// without an app state History counts as selected. The strip is made before the first tab, since
// makeTab uses it as the parent.
SpaceTabBar::SpaceTabBar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent)
    : QWidget(parent), appState_(appState), modelContext_(std::move(modelContext)) {
    setObjectName(QStringLiteral("SpaceTabBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("SpaceTabStrip"));
    // The strip paints the capsule, hears its tabs' size changes and sees the
    // mouse events the tabs leave to their parent: the reorder gesture.
    strip_->installEventFilter(this);

    historyTab_ = makeTab();
    newSpaceButton_ = new NewSpaceButton([this](const QUuid& id) { spaceCreated(id); }, this);

    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this] {
        // Most commits are of clips: the tabs are laid out and painted again
        // only when the spaces changed. A hidden bar reads them when shown.
        if (!isVisible() || (modelContext_ && !draggedSpace_ && modelContext_->spaces() == availableSpaces_)) {
            return;
        }
        reloadSpaces();
    });
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] { relayout(); });
    if (appState_) {
        connect(appState_, &AppState::selectedClipSpaceChanged, this, [this] { configureTabs(); });
        connect(appState_, &AppState::searchQueryChanged, this, [this] { configureTabs(); });
    }
    if (modelContext_) {
        availableSpaces_ = modelContext_->spaces();
    }
    displayedSpaces_ = availableSpaces_;
    // Forced, because the user spaces have no tabs yet when refreshDisplayedSpaces has not run,
    // and the strip and button still need their first geometry.
    configureTabs(true);
}

SpaceTabBar::~SpaceTabBar() { cleanupNotificationObservers(); }

SpaceTabItem* SpaceTabBar::makeTab() {
    auto* item = new SpaceTabItem(appState_, [this](std::optional<QUuid> id) { setEditingSpaceId(id); }, strip_);
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    item->show();
    return item;
}

SpaceTabItem* SpaceTabBar::tab(const QUuid& spaceID) const {
    if (spaceID == historyClipSpaceID()) {
        return historyTab_;
    }
    // An unknown id gives null, as value() falls back to a default pointer.
    return tabs_.value(spaceID);
}

// ---- Store ----

void SpaceTabBar::reloadSpaces() {
    if (!modelContext_) {
        return;
    }
    const QList<ClipSpace> stored = modelContext_->spaces();
    availableSpaces_ = stored;
    // The selected space is a copy too: keep its name and icon current.
    if (appState_) {
        const QUuid selected = appState_->selectedClipSpace().id;
        for (const ClipSpace& space : stored) {
            // Written back only when the copy differs, so a commit that leaves the selected space
            // as it was does not touch the app state.
            if (space.id == selected && !(space == appState_->selectedClipSpace())) {
                appState_->setSelectedClipSpace(space);
            }
        }
    }
    if (!draggedSpace_) {
        refreshDisplayedSpaces();
    }
}

// Three cases: same ids in the same order takes the fresh copies; same ids in another order takes
// the stored order, unless the displayed one must be kept; anything else merges. Merging C, A, B
// on display with A, C, D in the store gives C, A, D: B is dropped, C and A keep their places and
// D goes to the end.
void SpaceTabBar::refreshDisplayedSpaces(bool keepsDisplayedOrder) {
    const QList<QUuid> storedIds = ids(availableSpaces_);
    const QList<QUuid> shownIds = ids(displayedSpaces_);
    if (storedIds == shownIds) {
        displayedSpaces_ = availableSpaces_;  // fresher copies, same order
    } else {
        QSet<QUuid> stored(storedIds.begin(), storedIds.end());
        QSet<QUuid> shown(shownIds.begin(), shownIds.end());
        if (stored == shown && !keepsDisplayedOrder) {
            displayedSpaces_ = availableSpaces_;  // the stored order moved
        } else {
            // Spaces came or went (perhaps during a drag): keep the displayed
            // order of those that stay, add the new ones in stored order.
            QList<ClipSpace> merged;
            for (const QUuid& id : shownIds) {
                const qsizetype at = storedIds.indexOf(id);
                if (at >= 0) merged.append(availableSpaces_[at]);
            }
            for (const ClipSpace& space : std::as_const(availableSpaces_)) {
                if (!shown.contains(space.id)) merged.append(space);
            }
            displayedSpaces_ = merged;
        }
    }
    // Tabs of spaces that are gone go away; new spaces get a tab.
    QSet<QUuid> keep;
    for (const ClipSpace& space : std::as_const(displayedSpaces_)) {
        keep.insert(space.id);
        if (!tabs_.contains(space.id)) {
            tabs_.insert(space.id, makeTab());
        }
    }
    for (auto it = tabs_.begin(); it != tabs_.end();) {
        if (!keep.contains(it.key())) {
            // The picker is closed while its tab still exists. Deletion is deferred because this
            // can run inside a callback from that very tab; hiding it keeps it off the screen
            // until then.
            it.value()->setShowEmojiPicker(false);
            it.value()->deleteLater();
            it.value()->hide();
            it = tabs_.erase(it);
        } else {
            ++it;
        }
    }
    // After a drag (the displayed order kept) the dragged tab goes back into the row.
    configureTabs(keepsDisplayedOrder || ids(displayedSpaces_) != shownIds);
}

// ---- Selection, next and previous ----

void SpaceTabBar::selectTab(const ClipSpace& space) {
    if (!appState_) {
        return;
    }
    // The highlight is not set here: the app state's change signals come back to configureTabs.
    appState_->setSelectedClipSpace(space);
    appState_->exitSearchMode();
}

void SpaceTabBar::selectNextSpace() { stepSpace(1); }

void SpaceTabBar::selectPreviousSpace() { stepSpace(-1); }

// The list is never empty, since History is always its first entry. Adding the size before the
// remainder keeps it from going negative: with three user spaces, stepping back from History gives
// (0 - 1 + 4) % 4 = 3, the last tab. A selected id that is not in the list counts as position 0.
void SpaceTabBar::stepSpace(int step) {
    QList<ClipSpace> list = {historyClipSpace()};
    list += displayedSpaces_;
    const QUuid selected = appState_ ? appState_->selectedClipSpace().id : historyClipSpaceID();
    qsizetype position = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == selected) position = i;
    }
    selectTab(list[(position + step + list.size()) % list.size()]);
}

void SpaceTabBar::setEditingSpaceId(std::optional<QUuid> id) {
    // Tabs report the end of a rename through this same method, so an unchanged id must stop here
    // instead of configuring everything again.
    if (editingSpaceId_ == id) {
        return;
    }
    editingSpaceId_ = id;
    configureTabs();
}

// ---- Creating a space ----

void SpaceTabBar::spaceCreated(const QUuid& id) { fetchSpaceAfterInsert(id, 1); }

// The id can arrive before the model is able to read the new space, so it is polled: ten attempts
// 50 ms apart, about 450 ms of waiting in all.
void SpaceTabBar::fetchSpaceAfterInsert(const QUuid& id, int attempt) {
    const std::optional<ClipSpace> space = modelContext_ ? modelContext_->space(id) : std::nullopt;
    if (space) {
        // The tab has to exist before the space is selected and opened for renaming, so the reload
        // comes first.
        reloadSpaces();
        if (appState_) {
            appState_->setSelectedClipSpace(*space);
            appState_->exitSearchMode();
        }
        setEditingSpaceId(id);
        return;
    }
    if (attempt >= 10) {
        return;  // shown through the store, neither selected nor renaming
    }
    QPointer<SpaceTabBar> self(this);
    QTimer::singleShot(50, this, [self, id, attempt] {
        if (self) self->fetchSpaceAfterInsert(id, attempt + 1);
    });
}

// ---- On and off screen ----

void SpaceTabBar::showEvent(QShowEvent* event) {
    // Commits are ignored while the bar is hidden, so the spaces are read again before anything
    // else. The notifications are observed only between show and hide, which keeps a hidden bar
    // from answering the space shortcuts.
    QWidget::showEvent(event);
    if (!draggedSpace_) {
        reloadSpaces();
    }
    if (ClipSpaceStorageService* store = SpaceStoreAccess::spaces()) {
        store->normalizeSpaceSortOrders();
    }
    setupNotificationObservers();
}

void SpaceTabBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cleanupNotificationObservers();
    // An emoji picker does not outlive the panel it was opened from.
    for (SpaceTabItem* item : orderedTabs()) {
        item->setShowEmojiPicker(false);
    }
}

void SpaceTabBar::setupNotificationObservers() {
    observationTokens_.push_back(Notifications::observe<Notifications::MainWindowHidden>(
        this, [this](const Notifications::MainWindowHidden&) { setEditingSpaceId(std::nullopt); }));
    observationTokens_.push_back(Notifications::observe<Notifications::SelectNextSpace>(
        this, [this](const Notifications::SelectNextSpace&) { selectNextSpace(); }));
    observationTokens_.push_back(Notifications::observe<Notifications::SelectPreviousSpace>(
        this, [this](const Notifications::SelectPreviousSpace&) { selectPreviousSpace(); }));
}

void SpaceTabBar::cleanupNotificationObservers() {
    for (NotificationObserverToken& token : observationTokens_) {
        token.remove();
    }
    // Emptying the list makes a second call harmless, as when the destructor runs after a hide,
    // and keeps the next show from adding to old tokens.
    observationTokens_.clear();
}

// ---- Reorder drag ----

QList<ClipSpace> SpaceTabBar::visibleSpacesExcludingDragged() const {
    if (!draggedSpace_) {
        return displayedSpaces_;
    }
    QList<ClipSpace> visible;
    for (const ClipSpace& space : displayedSpaces_) {
        if (space.id != draggedSpace_->id) visible.append(space);
    }
    return visible;
}

// Built anew for each question, so it reflects the frames and the gap of the latest relayout.
SpaceTabDragLayout SpaceTabBar::dragLayout() const {
    return {visibleSpacesExcludingDragged(), itemFrames_, draggedSpace_};
}

void SpaceTabBar::handleDragChanged(const QPointF& startLocation, const QPointF& location) {
    // Measured from the press and not from the previous move, so rounding errors do not add up and
    // merged moves lose nothing.
    const QPointF translation = location - startLocation;
    if (!draggedSpace_) {
        const std::optional<ClipSpace> space = dragLayout().space(startLocation, displayedSpaces_);
        // A press that hits no displayed space, such as one on the strip's padding, starts no
        // drag.
        if (!space || !itemFrames_.contains(space->id)) {
            return;
        }
        const qsizetype index = ids(displayedSpaces_).indexOf(space->id);
        if (index < 0) {
            return;
        }
        suppressTapAfterDrag_ = true;
        // The gap opens at the tab's own index, so nothing shifts at pick-up: take out tab 2,
        // leave a gap at 2, and the others stay put. The frame is the one from before the drag;
        // translation is added to it from here on.
        draggedSpace_ = DraggedSpaceState{space->id, itemFrames_.value(space->id), translation, int(index)};
        configureTabs(true);
        // The move that picks the tab up is also a move: on a busy machine the
        // X connection merges the moves not read yet, and a quick drag comes
        // as one move, already over its drop place, and the release.
    }
    DraggedSpaceState moved = *draggedSpace_;
    moved.translation = translation;
    // With no slot under the pointer the gap stays where it last was, and a release there drops
    // the tab into it.
    if (const std::optional<int> slot = dragLayout().slotIndex(location)) {
        moved.placeholderIndex = *slot;
    }
    // Only a new slot moves the other tabs; otherwise it is enough to move the dragged one, which
    // keeps ordinary moves cheap.
    const bool slotChanged = moved.placeholderIndex != draggedSpace_->placeholderIndex;
    draggedSpace_ = moved;
    if (slotChanged) {
        relayout();
    } else if (SpaceTabItem* dragged = tabs_.value(moved.id)) {
        dragged->move((moved.frame.topLeft() + moved.translation).toPoint());
    }
}

// The order of steps matters. commitDrag puts the new order into displayedSpaces_, then the drag
// state is cleared so that the refresh lays the tab back into the row, and only then is the store
// asked to write.
void SpaceTabBar::handleDragEnded() {
    if (!draggedSpace_) {
        releaseTapSuppression();
        return;
    }
    const DraggedSpaceState ended = *draggedSpace_;
    const std::optional<QList<QUuid>> order = commitDrag(ended.id, ended.placeholderIndex);
    draggedSpace_.reset();
    // Spaces added or deleted during the drag show now, in the new order.
    refreshDisplayedSpaces(true);
    if (order) {
        if (ClipSpaceStorageService* store = SpaceStoreAccess::spaces()) {
            store->reorderSpaces(*order);
        }
    }
    releaseTapSuppression();
}

// The target index counts the row without the dragged tab, so the tab is taken out before it is
// inserted. Moving A in A, B, C, D to 2 leaves B, C, D and gives B, C, A, D. An index equal to the
// shortened list's size appends.
std::optional<QList<QUuid>> SpaceTabBar::commitDrag(const QUuid& spaceID, int targetIndex) {
    const qsizetype from = ids(displayedSpaces_).indexOf(spaceID);
    if (from < 0) {
        return std::nullopt;
    }
    QList<ClipSpace> copy = displayedSpaces_;
    const ClipSpace moved = copy.takeAt(from);
    copy.insert(std::clamp<qsizetype>(targetIndex, 0, copy.size()), moved);
    // Dropped in its old place: returning nothing spares the store a write.
    if (ids(copy) == ids(displayedSpaces_)) {
        return std::nullopt;
    }
    displayedSpaces_ = copy;
    return ids(copy);
}

// The suppression outlasts the release by 50 ms, so a tap reported for that same release is still
// ignored. configureTabs then passes the cleared flag on to the tabs.
void SpaceTabBar::releaseTapSuppression() {
    QPointer<SpaceTabBar> self(this);
    QTimer::singleShot(tapSuppressionMs, this, [self] {
        if (self) {
            self->suppressTapAfterDrag_ = false;
            self->configureTabs();
        }
    });
}

// Apart from painting, events are only observed here and still go on to the strip's normal
// handling.
bool SpaceTabBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != strip_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Paint:
        paintStrip();
        // Consumed, so the strip's own paint handler does not run after the capsule is drawn.
        return true;
    case QEvent::LayoutRequest:
        relayout();  // a tab's size changed
        break;
    // A tab leaves presses, moves and releases to its parent (the strip), in
    // strip coordinates; so does the strip's own padding.
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this event instead of a press, and a drag may
    // start from it too.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            gestureStart_ = mouse->position();
            gestureActive_ = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!gestureStart_ || !(mouse->buttons() & Qt::LeftButton)) {
            break;
        }
        const QPointF location = mouse->position();
        const QPointF d = location - *gestureStart_;
        // Reached at 4 points in a straight line: an offset of (3, 3) is about 4.2 and starts the
        // drag, (2, 3) is about 3.6 and does not. Once started, the gesture stays active even if
        // the pointer returns to its start.
        if (!gestureActive_ && std::hypot(d.x(), d.y()) >= dragMinimumDistance) {
            gestureActive_ = true;
        }
        if (gestureActive_) {
            handleDragChanged(*gestureStart_, location);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !gestureStart_) {
            break;
        }
        const bool wasActive = gestureActive_;
        // The gesture is closed before the drop is handled, so the work done there finds no press
        // still pending.
        gestureStart_.reset();
        gestureActive_ = false;
        if (wasActive) {
            handleDragEnded();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Tabs and layout ----

QList<SpaceTabItem*> SpaceTabBar::orderedTabs() const {
    QList<SpaceTabItem*> result = {historyTab_};
    for (const ClipSpace& space : displayedSpaces_) {
        // A displayed space without a tab is skipped, which holds for the short time between a new
        // list and the tabs made for it.
        if (SpaceTabItem* item = tabs_.value(space.id)) result.append(item);
    }
    return result;
}

// Selection and editing are worked out here for the whole row, so the tabs need not know of each
// other.
void SpaceTabBar::configureTabs(bool relayoutNeeded) {
    const QUuid selected = appState_ ? appState_->selectedClipSpace().id : historyClipSpaceID();
    const bool searching = appState_ && !appState_->searchQuery().isEmpty();
    const bool dragging = draggedSpace_.has_value();
    SpaceTabItem::Configuration history;
    history.space = historyClipSpace();
    // Typed search text takes the highlight off History, while a selected user space keeps its
    // own.
    history.isSelected = selected == historyClipSpaceID() && !searching;
    history.editingSpaceId = editingSpaceId_;
    history.showsHoverBackground = !dragging;
    history.suppressTapAfterDrag = suppressTapAfterDrag_;
    bool changed = historyTab_->configure(history);
    for (const ClipSpace& space : std::as_const(displayedSpaces_)) {
        SpaceTabItem* item = tabs_.value(space.id);
        if (!item) continue;
        SpaceTabItem::Configuration c;
        c.space = space;
        c.isSelected = space.id == selected;
        c.editingSpaceId = editingSpaceId_;
        c.isReorderPreview = dragging && space.id == draggedSpace_->id;
        c.showsHoverBackground = !dragging;
        c.suppressTapAfterDrag = c.isReorderPreview || suppressTapAfterDrag_;
        // configure stands on the left of the ||, as it must run for each tab even after an
        // earlier one reported a change.
        changed = item->configure(c) || changed;
    }
    // A search typed, a selection or a tap suppression that changes no tab
    // lays nothing out.
    if (changed || relayoutNeeded) {
        relayout();
    }
}

// The width with no name cut short. Two tabs of 30 and 50 give 8 + 80 + 4 = 92.
int SpaceTabBar::naturalStripWidth() const {
    int width = 2 * stripPadding;
    const QList<SpaceTabItem*> tabs = orderedTabs();
    for (SpaceTabItem* item : tabs) width += item->naturalWidth();
    width += tabSpacing * int(std::max<qsizetype>(0, tabs.size() - 1));
    return width;
}

QSize SpaceTabBar::sizeHint() const { return {naturalStripWidth() + buttonSpacing + 36, barHeight}; }

// Room for History and the 36 point button is enough to ask for; the user spaces claim nothing.
QSize SpaceTabBar::minimumSizeHint() const {
    return {2 * stripPadding + historyTab_->fixedWidth() + buttonSpacing + 36, barHeight};
}

void SpaceTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Works in this order: share out the name widths, place the tabs from left to right around the
// drag gap, set the dragged tab on top, then fit the strip and the button to the result.
void SpaceTabBar::relayout() {
    const QList<SpaceTabItem*> tabs = orderedTabs();
    // When the bar is short of room the names give way first, equally.
    const int available = width() - buttonSpacing - 36;
    const int natural = naturalStripWidth();
    int limit = -1;
    // The first pass is left out, when the bar may not have its real width yet. With 300 available
    // and three tabs of fixed width 20, fixed is 8 + 8 + 60 = 76 and each name gets (300 - 76) / 3
    // = 74; the limit never goes below 0.
    if (laidOut_ && natural > available && !tabs.isEmpty()) {
        int fixed = 2 * stripPadding + tabSpacing * int(tabs.size() - 1);
        for (SpaceTabItem* item : tabs) fixed += item->fixedWidth();
        limit = std::max(0, (available - fixed) / int(tabs.size()));
    }
    for (SpaceTabItem* item : tabs) {
        // A tab being renamed keeps the limit it has, so its field is not squeezed under the
        // user's typing.
        if (!item->isEditing()) item->setNameWidthLimit(limit);
    }

    const QList<ClipSpace> visible = visibleSpacesExcludingDragged();
    int x = stripPadding;
    auto place = [&](SpaceTabItem* item, const QUuid& id) {
        const int w = item->sizeHint().width();
        const QRect target(x, stripPadding, w, tabHeight);
        // The target is recorded, not the animated position, so a drag hits tabs by where they are
        // going to stand.
        itemFrames_.insert(id, QRectF(target));
        x += w + tabSpacing;
        bool onItsWay = false;
        // Animations are children of the tab they move. One already heading for this target is
        // left to finish, since a restart would stretch the motion with each relayout; one heading
        // elsewhere is stopped, or it would pull the tab away again.
        for (QPropertyAnimation* running : item->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
            if (running->state() != QAbstractAnimation::Running) {
                continue;
            }
            if (running->endValue().toPoint() == target.topLeft() && item->size() == target.size()) {
                onItsWay = true;
            } else {
                running->stop();
            }
        }
        if (onItsWay || item->geometry() == target) {
            return;  // a tab that stays where it is is neither moved nor painted
        }
        // Only a pure move of a visible tab slides. A first layout, a hidden bar or a changed size
        // takes its geometry at once.
        if (laidOut_ && item->isVisible() && item->geometry().size() == target.size() && isVisible()) {
            auto* animation = new QPropertyAnimation(item, "pos", item);
            animation->setDuration(animationMs);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            animation->setEndValue(target.topLeft());
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            item->setGeometry(target);
        }
    };
    place(historyTab_, historyClipSpaceID());
    for (qsizetype i = 0; i < visible.size(); ++i) {
        // The gap comes before the visible tab with the same index: with B, C and placeholder 1
        // the row is B, gap, C. An index equal to the count puts it after the last tab, which the
        // loop cannot reach.
        if (draggedSpace_ && draggedSpace_->placeholderIndex == i) {
            x += int(draggedSpace_->frame.width()) + tabSpacing;
        }
        if (SpaceTabItem* item = tabs_.value(visible[i].id)) place(item, visible[i].id);
    }
    if (draggedSpace_ && draggedSpace_->placeholderIndex == visible.size()) {
        x += int(draggedSpace_->frame.width()) + tabSpacing;
    }
    // x is one spacing past the last tab. Two tabs of 40 leave it at 4 + 44 + 44 = 92, and 92 - 4
    // + 4 gives the same 92 as naturalStripWidth.
    const int stripWidth = x - tabSpacing + stripPadding;
    if (draggedSpace_) {
        // The dragged tab is missing from visible, so place never touches it: it follows the
        // pointer at its picked-up size, above its neighbours.
        if (SpaceTabItem* dragged = tabs_.value(draggedSpace_->id)) {
            dragged->resize(draggedSpace_->frame.size().toSize());
            dragged->move((draggedSpace_->frame.topLeft() + draggedSpace_->translation).toPoint());
            dragged->raise();
        }
    }
    const QRect strip(0, 0, stripWidth, barHeight);
    if (strip_->geometry() != strip) {
        strip_->setGeometry(strip);  // the capsule is painted again at its new size
    }
    const QRect button(stripWidth + buttonSpacing, 0, 36, 36);
    if (newSpaceButton_->geometry() != button) {
        newSpaceButton_->setGeometry(button);
    }
    laidOut_ = true;
    // The toolbar lays the bar out again only when the room it asks for changed.
    const QSize hint = sizeHint();
    // updateGeometry can lead to a resize and so back into relayout; remembering the last hint
    // ends that circle as soon as the size settles.
    if (hint != hintedSize_) {
        hintedSize_ = hint;
        updateGeometry();
    }
}

// Must be called only while the strip handles its paint event, as eventFilter does, because Qt
// allows painting on a widget only then.
void SpaceTabBar::paintStrip() {
    QPainter painter(strip_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = BarCapsule::path(*strip_);
    const bool dark = BarCapsule::isDark(*strip_);
    // Opaque: cards scrolled under the bar do not show through.
    painter.fillPath(capsule, BarCapsule::background(dark, BarCapsule::overlay(dark)));
    painter.setPen(QPen(QColor(0, 0, 0, dark ? 60 : 28), 1));
    painter.drawPath(capsule);
}
