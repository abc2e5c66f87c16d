/*
 * Keeps a paged copy of the clips that match the current space and search text, and drives the
 * grid, the selection, pasting and deleting from it. Store commits, query changes and scrolling
 * lead to reload(), which fills the page and ends in refresh(); refresh() repairs the selection
 * and configures the grid. Language, selection and popover changes go straight to refresh(). The
 * refreshing, queued and deferred flags keep these paths from nesting or reading needlessly. Any
 * step that may reload makes earlier lists and indexes stale, so they are fetched again
 * afterwards.
 */
#include "Views/Grid/ClipRecordListContentView.h"

#include "Services/Store/ClipRecordStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Services/Paste/PasteService.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Components/KeyboardShortcut.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipListNeighbours.h"
#include "Views/Grid/ClipRecordWholeRead.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

PELU_LOGGING_CATEGORY(lcScroll, "scroll")

ClipRecordListContentView::ClipRecordListContentView(AppState* appState,
                                                     std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent)
    : QWidget(parent), appState_(appState), modelContext_(std::move(modelContext)),
      query_{appState ? appState->selectedClipSpace() : historyClipSpace(),
             appState ? appState->searchQuery() : QString()},
      panelDockEdge_(SettingsStore::shared().value(SettingsKeys::panelDockEdge)) {
    // The default actions look the services up at each call, so the list can be built before they
    // exist; without them a paste does nothing.
    pasteAction = [](const ClipRecord& record) {
        if (Services* services = Services::shared(); services && services->pasteService) {
            services->pasteService->paste(record);
        }
    };
    pasteAsPlainTextAction = [](const ClipRecord& record) {
        if (Services* services = Services::shared(); services && services->pasteService) {
            services->pasteService->pasteAsPlainText(record);
        }
    };
    deleteAction = [](const QUuid& id, ClipRecordDeleteMode mode) -> QFuture<bool> {
        if (Services* services = Services::shared(); services && services->clipRecordStorageService) {
            return services->clipRecordStorageService->deleteRecord(id, mode);
        }
        // A finished future, not an empty one: deleteClipRecord() attaches a continuation that has
        // to run to take the clip out of deletionsInFlight_.
        return QtFuture::makeReadyFuture(false);
    };

    grid_ = new ClipGridView(this);
    grid_->setContext(appState_, modelContext_);
    grid_->onDelete = [this](const ClipRecord& record) { deleteClipRecord(record); };
    grid_->onBackToTop = [this] { setScrollCommand(ClipGridScrollTarget::top(), true); };
    // A range change matters as well as a scroll: a resize or new content can bring the end near
    // without the value moving.
    for (QScrollBar* bar : {grid_->scrollView()->verticalScrollBar(), grid_->scrollView()->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { loadMoreIfScrolledNearEnd(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { loadMoreIfScrolledNearEnd(); });
    }

    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this] { scheduleReload(); });
    // Only the wording changes with the language, so the clips read so far are shown again.
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] { refresh(); });
    if (appState_) {
        connect(appState_, &AppState::selectedClipSpaceChanged, this, [this] {
            // The same space with other details, such as after an edit, replaces the copy in the
            // query; the page, selection and scroll position stay.
            if (appState_->selectedClipSpace().id == query_.space.id) {
                query_.space = appState_->selectedClipSpace();
                return;
            }
            query_.space = appState_->selectedClipSpace();
            qCInfo(lcScroll) << "🧭 Space changed; reset selection and scroll to top (no animation)";
            // The new list is read at once, while the move to its first clip waits for the next
            // turn of the event loop.
            reloadFromFirstPage();
            resetSelectionSoon();
        });
        connect(appState_, &AppState::searchQueryChanged, this, [this] {
            query_.searchText = appState_->searchQuery();
            qCInfo(lcScroll) << "🔍 Search query changed; reset selection and scroll to top (no animation)";
            reloadFromFirstPage();
            resetSelectionSoon();
        });
        // refresh() can itself change the selection or close popovers, which comes back through
        // these signals; its guard ends that round.
        for (auto signal : {&AppState::selectedClipRecordChanged, &AppState::detailPopoverClipRecordIDChanged,
                            &AppState::actionsPopoverClipRecordIDChanged}) {
            connect(appState_, signal, this, [this] { refresh(); });
        }
    }
    scrollToTopObserver_ = Notifications::observe<Notifications::ClipRecordListScrollToTop>(
        this, [this](const Notifications::ClipRecordListScrollToTop&) {
            qCInfo(lcScroll) << "📜 Received clip record list scroll to top notification";
            setScrollCommand(ClipGridScrollTarget::top(), true);
        });
    dockEdgeObservation_ = SettingsStore::shared().observe(SettingsKeys::panelDockEdge, this,
                                                           [this](const PanelDockEdge& edge) {
                                                               if (edge != panelDockEdge_) {
                                                                   panelDockEdge_ = edge;
                                                                   refresh();
                                                               }
                                                           });
    registerShortcuts();
    // Last, because reading ends in refresh(), which needs the grid, the query and the connections
    // made above. This first read happens even if the panel is hidden.
    reload();
}

ClipRecordListContentView::~ClipRecordListContentView() = default;

// Binds the keys to the same public methods other callers use. The move methods ignore the
// orientation they are passed and work from columns() instead.
void ClipRecordListContentView::registerShortcuts() {
    const std::pair<const char*, std::function<void()>> keys[] = {
        {"ArrowRight", [this] { selectNextClipRecord(isHorizontal()); }},
        {"ArrowLeft", [this] { selectPreviousClipRecord(isHorizontal()); }},
        {"ArrowDown", [this] { selectNextLineClipRecord(isHorizontal()); }},
        {"ArrowUp", [this] { selectPreviousLineClipRecord(isHorizontal()); }},
        {"Space", [this] { toggleDetailPopoverOfSelection(); }},
        {"Enter", [this] { pasteSelection(); }},
        {"Delete", [this] { deleteSelection(); }},
        {"⌘Enter", [this] { pasteSelectionAsPlainText(); }},
    };
    for (const auto& [combo, action] : keys) {
        // The combinations hold a character outside ASCII, so they are decoded as UTF-8.
        onShortcut(this, QString::fromUtf8(combo), action, appState_);
    }
}

// The observation ends first, so a later change of the setting cannot replace the edge given here.
void ClipRecordListContentView::setPanelDockEdge(PanelDockEdge edge) {
    dockEdgeObservation_.remove();
    panelDockEdge_ = edge;
    refresh();
}

bool ClipRecordListContentView::isHistoryView() const { return query_.isHistory(); }

bool ClipRecordListContentView::isHorizontal() const { return !panelDockEdge_.isVertical(); }

// A vertical panel has one column. The result is at least 1, even for an override of 0, because
// the row arithmetic divides by it.
int ClipRecordListContentView::columns() const {
    if (!isHorizontal()) {
        return 1;
    }
    return std::max(1, horizontalCardCountOverride_.value_or(MainWindowManager::getHorizontalCardCount()));
}

void ClipRecordListContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    grid_->setGeometry(rect());
}

void ClipRecordListContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every show of the panel is the list appearing: it starts at the newest
    // clip, with the grid at its top.
    reloadFromFirstPage();
    // Follows the reload, since it picks from the list just read; an empty list clears the
    // selection.
    selectFirstClip();
    setScrollCommand(ClipGridScrollTarget::top(), false);
}

// ---- Query and displayed list ----

bool ClipRecordListContentView::defersReads() const {
    // A list in a panel that is not on screen reads nothing after a commit:
    // the panel reads the first page again whenever it appears. (A list that
    // is a window of its own reads at once, shown or not.)
    return !isWindow() && !window()->isVisible();
}

// Gathers a burst of commits into one read: the first queues it and the others find it queued.
// Visibility is checked again when the timer fires, as the panel may have been hidden in between,
// and then the read is only marked as owed.
void ClipRecordListContentView::scheduleReload() {
    if (defersReads()) {
        readDeferred_ = true;
        return;
    }
    if (reloadQueued_) {
        return;
    }
    reloadQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        reloadQueued_ = false;
        if (defersReads()) {
            readDeferred_ = true;
            return;
        }
        reload();
    });
}

// The extra clip tells reload() whether more follow: with a limit of 120 it asks for 121, and a
// 121st row is dropped again after setting hasMoreRecords_. The count is capped to fit an int.
QList<ClipRecord> ClipRecordListContentView::read(qsizetype limit) {
    const int count = int(std::min<qsizetype>(limit + 1, std::numeric_limits<int>::max()));
    return modelContext_ ? query_.read(*modelContext_, count) : QList<ClipRecord>();
}

// Drops pages gained by scrolling, and tells the next reload not to stretch the page for the old
// selection.
void ClipRecordListContentView::reloadFromFirstPage() {
    loadLimit_ = pageSize;
    startsOver_ = true;
    reload();
}

void ClipRecordListContentView::reload() {
    // Cleared before reading, so displayedRecords() does not read again for commits this read
    // already covers.
    readDeferred_ = false;
    // The flag counts for one reload; later ones protect the selected clip again.
    const bool startsOver = std::exchange(startsOver_, false);
    std::optional<QUuid> selected;
    if (!startsOver && appState_ && appState_->selectedClipRecord()) {
        selected = appState_->selectedClipRecord()->id;
    }
    // At most one page more: a selected clip that is gone from the store is not searched for.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QList<ClipRecord> records = read(loadLimit_);
        hasMoreRecords_ = records.size() > loadLimit_;
        if (hasMoreRecords_) {
            records.resize(loadLimit_);
        }
        records_ = std::move(records);
        // Clips added at the top push the last ones read out of the page: the
        // selected clip stays read.
        const bool selectionPushedOut =
            attempt == 0 && selected && hasMoreRecords_ && lastDisplayedIDs_.contains(*selected) &&
            std::none_of(records_.cbegin(), records_.cend(), [&](const ClipRecord& r) { return r.id == *selected; });
        if (!selectionPushedOut) {
            break;
        }
        // For example, the selected clip was the last of 120 and three clips arrive above it, so
        // it now stands at index 122. The first pass misses it, the limit grows to 240 and the
        // second pass finds it.
        loadLimit_ += pageSize;
    }
    refresh();
}

// Reads at once instead of queueing, because the caller needs the longer list now. With 120 clips
// and 4 columns it reads from index 112 on. After true, lists and indexes taken before the call
// are out of date.
bool ClipRecordListContentView::loadMoreIfNear(qsizetype index) {
    if (!hasMoreRecords_ || index + 2 * qsizetype(columns()) < records_.size()) {
        return false;
    }
    loadLimit_ = records_.size() + pageSize;
    reload();
    return true;
}

void ClipRecordListContentView::loadMoreIfScrolledNearEnd() {
    // Configuring the grid during a refresh can move the scroll bars, and those signals must not
    // start another read; a queued read makes a second request pointless.
    if (!hasMoreRecords_ || reloadQueued_ || refreshing_) {
        return;
    }
    QAbstractScrollArea* area = grid_->scrollView();
    const QScrollBar* bar = area->verticalScrollBar();
    // Within two screens of the end, the next page is read.
    if (bar->maximum() - bar->value() > 2 * area->viewport()->height()) {
        return;
    }
    // The limit is raised first and the read is queued, so the list is not replaced inside the
    // scroll bar's signal. If the panel is hidden by then, the larger limit waits for the next
    // read.
    loadLimit_ = records_.size() + pageSize;
    scheduleReload();
}

// During a refresh the records are returned as they stand. A hidden list that is refreshed, by a
// language change for instance, therefore shows its old page, and the deferred read stays owed.
QList<ClipRecord> ClipRecordListContentView::displayedRecords() {
    // Asked while reads wait for the panel to appear: read now.
    if (readDeferred_ && !refreshing_) {
        reload();
    }
    return records_;
}

// Brings the selection and then the grid in line with the page read. It reads nothing from the
// store for the list itself, so callers that need newer clips go through reload().
void ClipRecordListContentView::refresh() {
    // A selection change made below asks for a refresh again; this one reads it.
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    const QList<ClipRecord> displayed = displayedRecords();
    // Comes before the ids are collected below, so the grid gets the selection and popovers as
    // they are after the repair.
    keepSelectionOnDisplayedClip(displayed);

    const std::optional<QString> emptyMessage =
        displayed.isEmpty() ? std::optional<QString>(query_.emptyMessage()) : std::nullopt;
    L10n& l10n = L10n::shared();
    std::optional<QUuid> selectedID;
    std::optional<QUuid> detailID;
    std::optional<QUuid> actionsID;
    if (appState_) {
        if (appState_->selectedClipRecord()) {
            selectedID = appState_->selectedClipRecord()->id;
        }
        detailID = appState_->detailPopoverClipRecordID();
        actionsID = appState_->actionsPopoverClipRecordID();
    }
    // Lightness runs from 0 to 255, so a window colour in the darker half selects the dark scheme.
    const ColorScheme scheme =
        palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
    grid_->configure(displayed, isHorizontal(), emptyMessage, displayed.size() > 14,
                     l10n.text(QStringLiteral("card_list.back_to_top")), l10n.effectiveLanguage(), selectedID,
                     detailID, actionsID, scheme);
    // Performed after the grid has its new clips, so that a command aimed at a clip just read can
    // find it. The stored command is handed over again at each refresh.
    grid_->performScrollCommandIfNeeded(scrollCommand_);

    // Replaced only now: keepSelectionOnDisplayedClip() needed the order of the previous refresh
    // to find neighbours of a clip that has gone.
    lastDisplayedIDs_.clear();
    lastDisplayedIDs_.reserve(displayed.size());
    for (const ClipRecord& record : displayed) {
        lastDisplayedIDs_.append(record.id);
    }
    // Lowered before the signal, so that a receiver asking for the list can still trigger a
    // deferred read.
    refreshing_ = false;
    Q_EMIT displayedRecordsChanged();
}

// Runs at each refresh with the new list, while lastDisplayedIDs_ still describes the old one.
// There are three outcomes: the clip is listed and its copy renewed, it is being deleted here and
// left alone, or it is gone and replaced.
void ClipRecordListContentView::keepSelectionOnDisplayedClip(const QList<ClipRecord>& displayed) {
    if (!appState_ || !appState_->selectedClipRecord()) {
        return;
    }
    const QUuid selected = appState_->selectedClipRecord()->id;
    const ClipListNeighbours neighbours(displayed);
    if (std::optional<ClipRecord> current = neighbours.find(selected)) {
        // Keep the freshest copy of the selected clip.
        appState_->setSelectedClipRecord(*current);
        return;
    }
    // A deletion of this list moves the selection itself once the store answers.
    if (deletionsInFlight_.contains(selected)) {
        return;
    }
    // The selected clip left the list (a retention sweep, an erase, a
    // deletion elsewhere): its popovers close and the selection moves to the
    // clip that followed it, else the one before it, else nothing.
    if (appState_->detailPopoverClipRecordID() == selected) {
        appState_->setDetailPopoverClipRecordID(std::nullopt);
    }
    if (appState_->actionsPopoverClipRecordID() == selected) {
        appState_->setActionsPopoverClipRecordID(std::nullopt);
    }
    appState_->selectClipRecord(neighbours.replacementFor(selected, lastDisplayedIDs_), false);
}

// ---- Selection ----

void ClipRecordListContentView::select(const std::optional<ClipRecord>& record, bool movesDetailPopoverWithoutAnimation) {
    if (appState_) {
        appState_->selectClipRecord(record, movesDetailPopoverWithoutAnimation);
    }
}

void ClipRecordListContentView::selectFirstClip() {
    const QList<ClipRecord> list = displayedRecords();
    select(list.isEmpty() ? std::nullopt : std::optional<ClipRecord>(list.first()), false);
}

// Waits one turn of the event loop, then selects from whatever list is current at that moment, not
// the one read when the query changed.
void ClipRecordListContentView::resetSelectionSoon() {
    QPointer<ClipRecordListContentView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        self->selectFirstClip();
        self->setScrollCommand(ClipGridScrollTarget::top(), false);
    });
}

// The command is kept as well as performed, because refresh() passes it to the grid again once the
// clips are configured.
void ClipRecordListContentView::setScrollCommand(ClipGridScrollTarget target, bool animated) {
    scrollCommand_ = ClipGridScrollCommand::make(target, animated);
    grid_->performScrollCommandIfNeeded(scrollCommand_);
}

// None means there is no selection at all, which ends an arrow-key move. A value also implies that
// appState_ exists, and beginMove() relies on this.
std::optional<qsizetype> ClipRecordListContentView::selectedIndex(const QList<ClipRecord>& list) const {
    if (!appState_ || !appState_->selectedClipRecord()) {
        return std::nullopt;
    }
    const QUuid id = appState_->selectedClipRecord()->id;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            return i;
        }
    }
    // An empty list gives 0 too, so callers compare with the size before indexing.
    return 0;  // a selected clip that is not listed counts as the first
}

std::optional<ClipRecordListContentView::Move> ClipRecordListContentView::beginMove() {
    Move move;
    move.list = displayedRecords();
    std::optional<qsizetype> index = selectedIndex(move.list);
    if (!index) {
        return std::nullopt;
    }
    // A move near the end of what is read reads on first.
    if (loadMoreIfNear(*index)) {
        // The read replaced the records and its refresh may have moved the selection, so both the
        // list and the index are taken again.
        move.list = displayedRecords();
        index = selectedIndex(move.list);
        if (!index) {
            return std::nullopt;
        }
    }
    move.index = *index;
    // Read before anything changes: the scroll animates only while no detail popover is open.
    move.popoverOpen = appState_->isDetailPopoverPresented();
    return move;
}

// Steps by one clip in reading order, passing from the end of a row to the start of the next. At
// the last clip the selection stays and only the scroll goes to the bottom.
void ClipRecordListContentView::selectNextClipRecord(bool) {
    const std::optional<Move> move = beginMove();
    if (!move) {
        return;
    }
    const auto& [list, current, popoverOpen] = *move;
    const qsizetype i = current;
    if (i + 1 < list.size()) {
        select(list[i + 1], popoverOpen);
        handleCrossRowScrollIfNeeded(i, i + 1, !popoverOpen);
    } else {
        setScrollCommand(ClipGridScrollTarget::bottom(), !popoverOpen);
    }
}

void ClipRecordListContentView::selectPreviousClipRecord(bool) {
    const std::optional<Move> move = beginMove();
    if (!move) {
        return;
    }
    const auto& [list, current, popoverOpen] = *move;
    const qsizetype i = current;
    // An empty list arrives here with index 0, so it also ends in the scroll to the top.
    if (i - 1 < 0 || list.isEmpty()) {
        setScrollCommand(ClipGridScrollTarget::top(), !popoverOpen);
    } else {
        select(list[i - 1], popoverOpen);
        handleCrossRowScrollIfNeeded(i, i - 1, !popoverOpen);
    }
}

void ClipRecordListContentView::selectNextLineClipRecord(bool) {
    const std::optional<Move> move = beginMove();
    if (!move) {
        return;
    }
    const auto& [list, current, popoverOpen] = *move;
    const qsizetype n = list.size();
    const int c = columns();
    // Rounds up so that a partly filled last row counts: 10 clips in 4 columns make 3 rows.
    const qsizetype rows = (n + c - 1) / c;
    const qsizetype i = current;
    if (rows == 0 || i / c >= rows - 1) {
        setScrollCommand(ClipGridScrollTarget::bottom(), !popoverOpen);
        return;
    }
    // A shorter last row has no clip straight below each one above it, so the move ends on the
    // last clip. With 10 clips in 4 columns, index 7 would lead to 11 and is held at 9.
    const qsizetype target = std::min(i + c, n - 1);
    select(list[target], popoverOpen);
    handleCrossRowScrollIfNeeded(i, target, !popoverOpen);
}

void ClipRecordListContentView::selectPreviousLineClipRecord(bool) {
    const std::optional<Move> move = beginMove();
    if (!move) {
        return;
    }
    const auto& [list, current, popoverOpen] = *move;
    const int c = columns();
    const qsizetype target = current - c;
    // From the first row there is nothing above: index 2 less 4 columns is -2, so the selection
    // stays and the list scrolls to the top.
    if (target < 0 || target >= list.size()) {
        setScrollCommand(ClipGridScrollTarget::top(), !popoverOpen);
        return;
    }
    select(list[target], popoverOpen);
    // Moving back by a full row changes the row each time, so no check for a row change is needed.
    scrollToRecordIfNeeded(target, c, !popoverOpen);
}

// Steps within one row leave the scroll position alone; with 4 columns, going from 3 to 4 scrolls
// and from 4 to 5 does not.
void ClipRecordListContentView::handleCrossRowScrollIfNeeded(qsizetype from, qsizetype to, bool animated) {
    const int c = columns();
    if (from != to && from / c != to / c) {
        qCDebug(lcScroll) << "🧭 Cross-row navigation detected; scrolling a bit";
        scrollToRecordIfNeeded(to, c, animated);
    }
}

void ClipRecordListContentView::scrollToRecordIfNeeded(qsizetype targetIndex, int columns, bool animated) {
    const QList<ClipRecord> list = displayedRecords();
    // The index was worked out before the selection changed, and the list is fetched anew here, so
    // it is checked against the present size.
    if (targetIndex < 0 || targetIndex >= list.size()) {
        return;
    }
    if (scrollToBoundaryIfNeeded(targetIndex, columns, animated)) {
        return;
    }
    setScrollCommand(ClipGridScrollTarget::record(list[targetIndex].id), animated);
}

// Sends targets in the first or last row to the very top or bottom instead of to the clip, and
// returns whether it did. The first row is tested first, so a list of one row goes to the top.
bool ClipRecordListContentView::scrollToBoundaryIfNeeded(qsizetype targetIndex, int columns, bool animated) {
    const qsizetype n = displayedRecords().size();
    if (targetIndex < 0 || targetIndex >= n) {
        return false;
    }
    if (targetIndex < columns) {
        setScrollCommand(ClipGridScrollTarget::top(), animated);
        return true;
    }
    // With 10 clips in 4 columns the last clip is in row 2, so indexes 8 and 9 scroll to the
    // bottom.
    if (targetIndex / columns >= (n - 1) / columns) {
        setScrollCommand(ClipGridScrollTarget::bottom(), animated);
        return true;
    }
    return false;
}

// ---- Space, Return, Delete ----

void ClipRecordListContentView::toggleDetailPopoverOfSelection() {
    if (appState_ && appState_->selectedClipRecord()) {
        appState_->toggleDetailPopover(*appState_->selectedClipRecord());
    }
}

void ClipRecordListContentView::pasteSelection() {
    if (!appState_ || !appState_->selectedClipRecord() || !pasteAction) {
        return;
    }
    // Paste what the store holds now; a clip that is gone is not pasted.
    withWholeSelection([this](const ClipRecord& current) {
        // Checked again because the clip may arrive later, when the action may have been replaced
        // or cleared.
        if (pasteAction) {
            pasteAction(current);
        }
    });
}

void ClipRecordListContentView::pasteSelectionAsPlainText() {
    if (!appState_ || !appState_->selectedClipRecord() || !pasteAsPlainTextAction) {
        return;
    }
    // The whole clip as the store holds it now: a list row has only the start
    // of a long text and none of a clip's files.
    withWholeSelection([this](const ClipRecord& current) {
        // Whether there is plain text is decided on the whole clip, after it is read, since the
        // list row may lack it.
        if (pasteAsPlainTextAction && PasteService::plainTextContent(current)) {
            pasteAsPlainTextAction(current);
        }
    });
}

// Callers check that there is a selection before calling. The id is taken now, so a selection that
// moves during the read does not change which clip is used.
void ClipRecordListContentView::withWholeSelection(std::function<void(const ClipRecord&)> action) {
    if (!modelContext_) {
        // Without a store the copy in the list is all there is, and the action runs at once.
        action(*appState_->selectedClipRecord());
        return;
    }
    // A clip of tens of megabytes is read off this thread, so the panel keeps
    // answering; the paste follows when it is read.
    ClipRecordWholeRead::read(*modelContext_, appState_->selectedClipRecord()->id, this,
                              [action = std::move(action)](const std::optional<ClipRecord>& current) {
                                  if (current) {
                                      action(*current);
                                  }
                              });
}

void ClipRecordListContentView::deleteSelection() {
    if (appState_ && appState_->selectedClipRecord()) {
        deleteClipRecord(*appState_->selectedClipRecord());
    }
}

// Outside the history a clip is deleted permanently. In the history, one that belongs to a space
// is removed from that space, and one without a space is deleted in history mode.
ClipRecordDeleteMode ClipRecordListContentView::deleteMode(bool historyView, const ClipRecord& record) {
    if (!historyView) {
        return ClipRecordDeleteMode::permanent;
    }
    return record.space ? ClipRecordDeleteMode::removeFromSpace : ClipRecordDeleteMode::history;
}

void ClipRecordListContentView::deleteClipRecord(const ClipRecord& record) {
    if (!deleteAction) {
        return;
    }
    // The clip that follows the last one read is read first, to take the selection.
    for (qsizetype i = 0; i < records_.size(); ++i) {
        if (records_[i].id == record.id) {
            // Has to happen before the list is taken: if the clip is the last of the page, its
            // follower would otherwise be unknown and the selection would move backwards.
            loadMoreIfNear(i);
            break;
        }
    }
    const QList<ClipRecord> list = displayedRecords();
    const QUuid id = record.id;
    // Decide by what the store holds now (the clip may have changed space meanwhile).
    const std::optional<ClipRecord> current = modelContext_ ? modelContext_->recordRow(id) : std::optional(record);
    // Already gone from the store, so there is nothing to delete and no selection to plan.
    if (!current) {
        return;
    }
    const ClipRecordDeleteMode mode = deleteMode(isHistoryView(), *current);
    // Worked out while the clip is still listed, since its neighbours cannot be found from a list
    // without it.
    const std::optional<QUuid> target = selectionTargetIDAfterDeletingRecord(id, list);
    // Marked before the deletion starts. The commit can refresh the list before the future
    // answers, and the mark stops that refresh from choosing another selection first.
    deletionsInFlight_.insert(id);
    QPointer<ClipRecordListContentView> self(this);
    // The continuation is given this object as context, so it runs on the object's thread, where
    // the widgets may be touched.
    deleteAction(id, mode).then(this, [self, id, target](bool deleted) {
        if (!self) {
            return;
        }
        // Unmarked whether or not the deletion succeeded; the refresh below then handles a
        // selected clip that vanished in some other way.
        self->deletionsInFlight_.remove(id);
        if (deleted) {
            self->updateSelectionAfterDeletingRecord(id, target);
        }
        self->refresh();
    });
}

std::optional<QUuid> ClipRecordListContentView::selectionTargetIDAfterDeletingRecord(const QUuid& id,
                                                                                    const QList<ClipRecord>& list) {
    return ClipListNeighbours::afterDeleting(id, list);
}

void ClipRecordListContentView::updateSelectionAfterDeletingRecord(const QUuid& id,
                                                                   const std::optional<QUuid>& targetRecordID) {
    // If the user has selected another clip since, that choice stands.
    if (!appState_ || !appState_->selectedClipRecord() || appState_->selectedClipRecord()->id != id) {
        return;
    }
    // No neighbour means the list held nothing else, so the selection is cleared and the detail
    // popover closes with it.
    if (!targetRecordID) {
        appState_->setSelectedClipRecord(std::nullopt);
        appState_->setDetailPopoverClipRecordID(std::nullopt);
        return;
    }
    // The target as the store holds it after the change.
    std::optional<ClipRecord> target;
    for (const ClipRecord& record : displayedRecords()) {
        if (record.id == *targetRecordID) {
            target = record;
            break;
        }
    }
    // The displayed page may date from before a commit whose reload is still queued, so the target
    // is looked up in the store as well. If it is gone, the selection becomes empty.
    if (target && modelContext_ && !modelContext_->recordRow(target->id)) {
        target.reset();
    }
    select(target, false);
}
