/*
 * Shows one clip as a card in a reusable grid cell and turns mouse and menu input into actions on
 * that clip. configure() stores the row and the shared selection and popover ids, renders through
 * the snapshot cache and then brings the popovers in line; prepareForReuse() empties the cell
 * again. The row may lack bytes and files, so actions that need them read the clip anew by its id
 * through modelContext_. Choices such as selection, dragging and open popovers are written to
 * appState_, from which other parts can follow them. An empty record_ marks a cell without a clip.
 */
#include "Views/Grid/ClipGridCell.h"

#include "Models/ClipRecordSource.h"
#include "Services/ClipRecordActionResolver.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Services/Paste/PasteService.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Views/Grid/ClipRecordDragItemProvider.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Utils/Notifications/Notifications.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Shell/ActionsPanelManager.h"
#include "Views/Cards/CardTraceMarks.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Cards/ClipCardSnapshotCache.h"
#include "Views/Cards/CardMenuKeyEquivalents.h"
#include "Views/Cards/CardVideoSources.h"
#include "Views/Grid/ClipRecordWholeRead.h"
#include "Views/MainWindow/ClipRecordPopoverWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

PELU_LOGGING_CATEGORY(lcCell, "main-window.cell")

namespace {
QIcon symbolIcon(const char* name) {
    return QIcon(QPixmap::fromImage(SymbolImages::image(QString::fromLatin1(name), 16)));
}
}  // namespace

ClipGridCell::ClipGridCell(QWidget* parent) : QWidget(parent) {
    resize(itemWidth, itemHeight);
    visualView_ = new ClipCardView(this);
    visualView_->setGeometry(0, 0, itemWidth, itemHeight);
    // Mouse events pass through the card view to this cell, which handles presses, drags and the
    // menu itself.
    visualView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    visualView_->hide();
    videoObserver_ = Notifications::observe<Notifications::VideoThumbnailUpdated>(
        this, [this](const Notifications::VideoThumbnailUpdated& message) {
            handleVideoThumbnailUpdated(message.recordID, message.fileID, message.thumbnail, message.videoMetadata);
        });
}

ClipGridCell::~ClipGridCell() {
    // The observer's callback captures this cell, so it is taken off before the members it uses
    // are destroyed.
    videoObserver_.remove();
    closePresentedPopovers();
}

void ClipGridCell::configure(const ClipRecord& record, AppState* appState,
                                                   std::shared_ptr<ClipRecordQueries> modelContext,
                                                   ColorScheme colorScheme, std::optional<QUuid> selectedClipRecordID,
                                                   std::optional<QUuid> detailPopoverClipRecordID,
                                                   std::optional<QUuid> actionsPopoverClipRecordID,
                                                   std::function<void(const ClipRecord&)> onDelete) {
    // Compared before the new values are stored. Another clip drops the popover, thumbnail,
    // metadata and file list; the same clip in a new revision drops only the file list, so its
    // thumbnail stays on the card until a newer one is found.
    const bool otherClip = representedRecordID_ != record.id;
    if (otherClip) {
        closePresentedPopovers();
        videoThumbnail_.reset();
        videoMetadata_.reset();
        files_.reset();
    } else if (record_ && record_->renderRevisionValue() != record.renderRevisionValue()) {
        files_.reset();
    }
    representedRecordID_ = record.id;
    record_ = record;
    appState_ = appState;
    modelContext_ = std::move(modelContext);
    colorScheme_ = colorScheme;
    selectedClipRecordID_ = selectedClipRecordID;
    detailPopoverClipRecordID_ = detailPopoverClipRecordID;
    actionsPopoverClipRecordID_ = actionsPopoverClipRecordID;
    onDelete_ = std::move(onDelete);
    // The lookup needs the new record_ and modelContext_, so it follows their assignment. When the
    // source has no thumbnail, the one already held is kept, but the metadata is replaced either
    // way.
    if (const std::optional<FileRecord> file = firstVideoFile()) {
        if (auto thumbnail = CardVideoSources::thumbnail(*file)) {
            videoThumbnail_ = std::move(thumbnail);
        }
        videoMetadata_ = CardVideoSources::metadata(*file);
    }
    // From here on the stored values are used: the fingerprint takes in the video data set above,
    // and the popover checks compare the new ids with record_.
    renderCard();
    updateDetailPopover();
    updateActionsPopover();
}

// Gives the first file of a video clip and nothing for other types. A row that says its files are
// loaded is taken at its word, even with an empty list; otherwise files_ serves as the cache until
// another clip, a new revision or reuse resets it.
std::optional<FileRecord> ClipGridCell::firstVideoFile() const {
    if (!record_ || record_->type != ClipRecordType::video) {
        return std::nullopt;
    }
    if (record_->filesLoaded) {
        if (record_->files && !record_->files->isEmpty()) {
            return record_->files->first();
        }
        return std::nullopt;
    }
    // List rows carry no files: read them once per clip and revision.
    auto* self = const_cast<ClipGridCell*>(this);
    // This fills the cache from a const method, hence the cast above. An empty list counts as read
    // too, so a clip without files is not queried at each call.
    if (!self->files_ && modelContext_) {
        self->files_ = modelContext_->files(record_->id);
    }
    if (files_ && !files_->isEmpty()) {
        return files_->first();
    }
    return std::nullopt;
}

// Looks the card up by a fingerprint of the row, color scheme and video data, and builds a
// snapshot only on a miss. Selection is not part of the fingerprint but is handed to the view
// separately, so selecting a card can reuse its snapshot.
void ClipGridCell::renderCard() {
    if (!record_) {
        visualView_->hide();
        return;
    }
    visualView_->show();
    ClipCardSnapshotCache& snapshots = ClipCardSnapshotCache::shared();
    const ClipCardSnapshotFingerprint fingerprint(*record_, colorScheme_, true, videoThumbnail_,
                                                              videoMetadata_);
    std::shared_ptr<const ClipCardSnapshot> snapshot;
    // A hit needs a non-null snapshot whose own fingerprint carries the key asked for; anything
    // else counts as a miss.
    if (auto cached = snapshots.cache().object(fingerprint.cacheKey);
        cached && *cached && (*cached)->fingerprint.cacheKey == fingerprint.cacheKey) {
        CardTraceMarks::log().emitEvent("card_snapshot_hit");
        snapshot = *cached;
    } else {
        // A list row lacks the bytes and files the card draws: read them, with the texts as the list bounds them.
        ClipRecord full = *record_;
        if ((!full.blobsLoaded || !full.filesLoaded) && modelContext_) {
            // If the store has no such clip any more, the row is drawn with what it carries.
            if (std::optional<ClipRecord> stored = modelContext_->preview(full.id)) {
                full = *stored;
            }
        }
        snapshot = snapshots.snapshot(full, colorScheme_, true, videoThumbnail_, videoMetadata_);
    }
    visualView_->configure(snapshot, isSelectedCard());
}

// Configures the view again with the snapshot it already has, so the date text is renewed without
// a cache lookup or a store read. The old text is taken first, to ask for a repaint only when it
// came out different.
void ClipGridCell::refreshRelativeDate() {
    if (!record_ || !visualView_->snapshot() || visualView_->footerView().isHidden()) {
        return;
    }
    const QString before = visualView_->footerView().relativeDate();
    visualView_->configure(visualView_->snapshot(), visualView_->isSelected());
    if (visualView_->footerView().relativeDate() != before) {
        visualView_->update();
    }
}

// Works on the cell's own copy of the selected id, so a selection changed elsewhere shows once
// configure() has passed it in.
bool ClipGridCell::isSelectedCard() const {
    return record_ && selectedClipRecordID_ && *selectedClipRecordID_ == record_->id;
}

// Clearing representedRecordID_ makes the next configure() treat even the same clip as another one
// and start from empty caches. With record_ gone, a late thumbnail notification or mouse press
// finds no clip and stops.
void ClipGridCell::prepareForReuse() {
    closePresentedPopovers();
    record_.reset();
    appState_ = nullptr;
    modelContext_.reset();
    onDelete_ = nullptr;
    videoThumbnail_.reset();
    videoMetadata_.reset();
    files_.reset();
    representedRecordID_.reset();
    selectedClipRecordID_.reset();
    detailPopoverClipRecordID_.reset();
    actionsPopoverClipRecordID_.reset();
    visualView_->hide();
    visualView_->releaseCachedRendering();
    isDragging_ = false;
    mouseDownLocationInWindow_.reset();
}

void ClipGridCell::handleVideoThumbnailUpdated(const QUuid& recordID, const QUuid& fileID,
                                                                     const std::optional<QByteArray>& thumbnail,
                                                                     const std::optional<QString>& videoMetadata) {
    // The notification is not addressed to one cell, so the clip and then the file must match. The
    // clip is compared first because firstVideoFile() may have to read the store.
    if (!record_ || record_->id != recordID) {
        return;
    }
    const std::optional<FileRecord> file = firstVideoFile();
    if (!file || file->id != fileID) {
        return;
    }
    // A message may bring just one of the two: an absent thumbnail, or metadata that does not
    // decode, leaves the present value. The changed values alter the fingerprint, so renderCard()
    // does not stay with the earlier snapshot.
    if (thumbnail) {
        videoThumbnail_ = thumbnail;
    }
    if (auto decoded = VideoFileMetadata::fromEncoded(videoMetadata)) {
        videoMetadata_ = decoded;
    }
    renderCard();
}

void ClipGridCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    visualView_->setGeometry(rect());
}

void ClipGridCell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A cell configured while hidden opened nothing, since both update methods require a visible
    // cell and window; that is made up for here.
    updateDetailPopover();
    updateActionsPopover();
}

void ClipGridCell::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A card that leaves the screen closes its popovers; the shared state keeps naming the clip.
    closePresentedPopovers();
}

// ---- The clip as the store holds it now ----

std::optional<ClipRecord> ClipGridCell::currentRecord(ClipRecordRead read) const {
    if (!record_) {
        return std::nullopt;
    }
    // Without a store the cell's own row is all there is, so it is returned whatever `read` asks
    // for.
    if (!modelContext_) {
        return record_;
    }
    // `whole` reads the full record, `shown` the detail, and anything else the row. An empty
    // result means the clip was removed after it was listed, and callers drop their action.
    std::optional<ClipRecord> stored = read == ClipRecordRead::whole   ? modelContext_->record(record_->id)
                                       : read == ClipRecordRead::shown ? modelContext_->detail(record_->id)
                                                                       : modelContext_->recordRow(record_->id);
    if (!stored) {
        qCWarning(lcCell).noquote() << "⚠️ Clip is no longer stored, action dropped: " + record_->idText();
    }
    return stored;
}

void ClipGridCell::withWholeRecord(std::function<void(const ClipRecord&)> action) {
    if (!record_) {
        return;
    }
    // Without a store the action runs before this method returns, on the cell's own row; otherwise
    // it runs once the read is done. Actions must therefore suit both timings and should not count
    // on the cell still showing the same clip.
    if (!modelContext_) {
        action(*record_);
        return;
    }
    // A clip of tens of megabytes is read off this thread; the action follows
    // when it is read (nothing happens if the card is gone by then).
    const QString idText = record_->idText();
    // The id text is copied for the log because record_ may name another clip by the time the read
    // ends.
    ClipRecordWholeRead::read(*modelContext_, record_->id, this,
                              [action = std::move(action), idText](const std::optional<ClipRecord>& stored) {
                                  if (!stored) {
                                      qCWarning(lcCell).noquote()
                                          << "⚠️ Clip is no longer stored, action dropped: " + idText;
                                      return;
                                  }
                                  action(*stored);
                              });
}

// ---- Mouse ----

void ClipGridCell::selectCard() {
    if (!record_) {
        return;
    }
    if (appState_) {
        appState_->selectClipRecord(*record_, false);
    }
    // The cell marks itself selected and redraws at once, without waiting for the shared state to
    // come back through configure().
    selectedClipRecordID_ = record_->id;
    renderCard();
}

void ClipGridCell::mousePressEvent(QMouseEvent* event) {
    if (!record_) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        selectCard();
        return;  // the context menu follows as its own event
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // mouseMoveEvent() measures from this point and starts no drag without it. It is in window
    // coordinates, so it stays comparable if the cell moves within the window.
    mouseDownLocationInWindow_ = event->scenePosition().toPoint();
    selectCard();
}

void ClipGridCell::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!record_ || event->button() != Qt::LeftButton) {
        return;
    }
    // Qt delivers the second press of a double click as this event, not as a press, so the point
    // is noted and the card selected here as well before pasting.
    mouseDownLocationInWindow_ = event->scenePosition().toPoint();
    selectCard();
    pasteMenuItem();
}

void ClipGridCell::mouseMoveEvent(QMouseEvent* event) {
    if (isDragging_ || !record_ || !(event->buttons() & Qt::LeftButton) || !mouseDownLocationInWindow_) {
        return;
    }
    const QPoint delta = event->scenePosition().toPoint() - *mouseDownLocationInWindow_;
    // Comparing squares avoids a root. Were the threshold 25, a move of (3, 4) would give 9 + 16 =
    // 25 and start the drag, because only smaller distances return here.
    if (delta.x() * delta.x() + delta.y() * delta.y() < dragThresholdSquared) {
        return;
    }
    startDrag();
}

void ClipGridCell::mouseReleaseEvent(QMouseEvent* event) {
    mouseDownLocationInWindow_.reset();
    QWidget::mouseReleaseEvent(event);
}

void ClipGridCell::startDrag() {
    // Read and checked before anything changes: a clip that is gone or cannot be dragged leaves
    // selection and shared state as they were.
    std::optional<ClipRecord> clip = currentRecord();
    if (!clip || !ClipRecordDragItemProvider::canMake(*clip)) {
        return;
    }
    selectCard();
    if (appState_) {
        appState_->setDraggingClipRecordID(clip->id);
        appState_->setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc());
    }
    if (Services* services = Services::shared(); services && services->mainWindowManager) {
        services->mainWindowManager->beginClipRecordDragMonitoring();
    }
    QMimeData* mimeData = ClipRecordDragItemProvider::makeMimeData(*clip);
    if (!mimeData) {
        return;
    }
    // exec() below runs a nested event loop in which this cell or the state may be destroyed.
    // Guarded pointers tell afterwards whether their members may still be touched.
    QPointer<ClipGridCell> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData);
    drag->setPixmap(visualView_->grab());
    // The hot spot is the pointer's present place within the cell, so the grabbed picture lies
    // under the pointer just as the card did. Without a press point the center is used.
    drag->setHotSpot(mouseDownLocationInWindow_ ? mapFromGlobal(QCursor::pos()) : rect().center());
    // Set before exec(), so that move events arriving in its nested loop do not start a second
    // drag.
    isDragging_ = true;
    const QPointer<AppState> state = appState_;
    const QUuid draggedID = clip->id;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The drag is over wherever it ended: a later drop must not take this clip for its own.
    if (state && state->draggingClipRecordID() == draggedID) {
        // Cleared only while the state still names this clip, so the mark of another drag begun
        // meanwhile is left alone.
        state->setDraggingClipRecordID(std::nullopt);
        state->setDraggingClipRecordStartedAt(std::nullopt);
    }
    if (self) {
        isDragging_ = false;
        mouseDownLocationInWindow_.reset();
    }
}

// ---- Context menu ----

void ClipGridCell::contextMenuEvent(QContextMenuEvent* event) {
    if (!record_) {
        return;
    }
    selectCard();
    QMenu* menu = makeContextMenu();
    // popup() returns while the menu is still open, so the menu cannot be deleted here and deletes
    // itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* ClipGridCell::makeContextMenu() {
    L10n& l10n = L10n::shared();
    auto* menu = new QMenu(this);
    QPointer<ClipGridCell> self(this);
    // `handler` is a pointer to a member function, called on the guarded cell when the entry is
    // chosen.
    auto add = [&](const char* key, const char* icon, auto handler) {
        QAction* action = menu->addAction(symbolIcon(icon), l10n.text(QString::fromLatin1(key)));
        connect(action, &QAction::triggered, this, [self, handler] {
            if (self) {
                (self.data()->*handler)();
            }
        });
        return action;
    };
    QAction* paste = add("menu.paste", "document.on.clipboard", &ClipGridCell::pasteMenuItem);
    paste->setShortcut(QKeySequence(Qt::Key_Return));
    QAction* plain = add("menu.paste_as_plain_text", "text.justify.left",
                         &ClipGridCell::pasteAsPlainTextMenuItem);
    plain->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    plain->setEnabled(canPasteAsPlainText());
    add("menu.copy", "document.on.document", &ClipGridCell::copyMenuItem);
    menu->addSeparator();
    add("menu.delete", "trash", &ClipGridCell::deleteMenuItem);
    menu->addSeparator();

    QMenu* spaces = menu->addMenu(symbolIcon("circle.hexagonpath"), l10n.text(QStringLiteral("menu.add_to_space")));
    // Read each time a menu is built, so spaces added since the last one are listed. Without a
    // store the list is empty and the submenu offers only the entry for a new space.
    const QList<ClipSpace> stored = modelContext_ ? modelContext_->spaces() : QList<ClipSpace>();
    for (const ClipSpace& space : stored) {
        QAction* item = spaces->addAction(space.icon + QLatin1Char(' ') + space.name);
        item->setData(space.id);
        item->setCheckable(true);
        item->setChecked(record_ && record_->space && *record_->space == space.id);
        // The lambda outlives the loop, so it keeps a copy of the id and no reference to `space`.
        const QUuid spaceID = space.id;
        connect(item, &QAction::triggered, this, [self, spaceID] {
            if (self) {
                self->moveToSpaceMenuItem(spaceID);
            }
        });
    }
    spaces->addSeparator();
    QAction* newSpace = spaces->addAction(symbolIcon("plus"), l10n.text(QStringLiteral("menu.new_space")));
    connect(newSpace, &QAction::triggered, this, [self] {
        if (self) {
            self->createSpaceMenuItem();
        }
    });

    // The clip's conversions, for the kinds that have any.
    if (record_ && hasActions(*record_)) {
        menu->addSeparator();
        QAction* actions = menu->addAction(l10n.text(QStringLiteral("actions.search_placeholder")));
        actions->setObjectName(QStringLiteral("ActionsMenuItem"));
        connect(actions, &QAction::triggered, this, [self] {
            if (self) {
                self->actionsMenuItem();
            }
        });
    }
    // The keys shown beside Paste and Paste as Plain Text work in the open menu too.
    CardMenuKeyEquivalents::install(menu);
    return menu;
}

bool ClipGridCell::canPasteAsPlainText() const {
    if (!record_) {
        return false;
    }
    // A list row carries no files: the paths of a files or video clip are its plain text.
    ClipRecord clip = *record_;
    if (!clip.filesLoaded && (clip.type == ClipRecordType::files || clip.type == ClipRecordType::video) &&
        modelContext_) {
        // The files go into the local copy; record_ keeps saying that its own were not loaded.
        clip.files = modelContext_->files(clip.id);
        clip.filesLoaded = true;
    }
    return PasteService::plainTextContent(clip).has_value();
}

bool ClipGridCell::hasActions(const ClipRecord& record) {
    // Asked on every menu and choice: nothing is converted for it.
    return ClipRecordActionResolver::hasActions(record);
}

void ClipGridCell::actionsMenuItem() {
    // Naming the clip in the shared state opens its actions panel beside this
    // card (updateActionsPopover); Escape or a click elsewhere closes it.
    std::optional<ClipRecord> clip = currentRecord(ClipRecordRead::row);
    // The menu was built from the row the cell holds. The clip may have changed or been deleted
    // while the menu was open, so the fresh row is tested again.
    if (!clip || !appState_ || !hasActions(*clip)) {
        return;
    }
    appState_->setActionsPopoverClipRecordID(clip->id);
}

// Reached from the menu and from a double click. The services are looked up when the clip has been
// read, not when the paste is asked for, and without a paste service nothing happens.
void ClipGridCell::pasteMenuItem() {
    withWholeRecord([](const ClipRecord& clip) {
        Services* services = Services::shared();
        if (services && services->pasteService) {
            services->pasteService->paste(clip);
        }
    });
}

void ClipGridCell::pasteAsPlainTextMenuItem() {
    withWholeRecord([](const ClipRecord& clip) {
        Services* services = Services::shared();
        if (services && services->pasteService) {
            services->pasteService->pasteAsPlainText(clip);
        }
    });
}

void ClipGridCell::copyMenuItem() {
    withWholeRecord([](const ClipRecord& clip) {
        Services* services = Services::shared();
        if (services && services->pasteService) {
            services->pasteService->copyToClipboard(clip);
        }
    });
}

// The cell deletes nothing itself: it passes its row to the callback given to configure(), which
// is empty after prepareForReuse().
void ClipGridCell::deleteMenuItem() {
    if (record_ && onDelete_) {
        onDelete_(*record_);
    }
}

void ClipGridCell::moveToSpaceMenuItem(const QUuid& spaceID) {
    Services* services = Services::shared();
    if (!record_ || !services || !services->clipSpaceStorageService) {
        return;
    }
    // The id is enough for a move, so the clip is not read again first.
    services->clipSpaceStorageService->moveRecordToSpace(record_->id, spaceID);
}

void ClipGridCell::createSpaceMenuItem() {
    Services* services = Services::shared();
    if (!record_ || !services || !services->clipSpaceStorageService) {
        return;
    }
    const QUuid recordID = record_->id;
    std::weak_ptr<ClipSpaceStorageService> spaces = services->clipSpaceStorageService;
    // Creation finishes later, so the continuation holds only the clip's id and a weak reference
    // to the service. It is tied to the application object and not to this cell: the clip still
    // moves when the cell has been reused or destroyed meanwhile. Without a new id nothing is
    // moved.
    services->clipSpaceStorageService->createSpace(QString(), QString(), IconType::emoji)
        .then(qApp, [spaces, recordID](const std::optional<QUuid>& spaceID) {
            if (auto store = spaces.lock(); store && spaceID) {
                store->moveRecordToSpace(recordID, *spaceID);
            }
        });
}

// ---- Popovers ----

void ClipGridCell::closePopover(QPointer<ClipRecordPopoverWindow>& popover) {
    if (popover) {
        popover->closeQuietly();
        // This may run inside the popover's own onUserClose callback. Deferred deletion keeps the
        // popover, and with it the callback and its captures, alive until that call has returned.
        popover->deleteLater();
    }
    // Emptied at once, without waiting for the deferred deletion, so updateDetailPopover() can
    // create a new popover right away.
    popover = nullptr;
}

// Covers the detail popover alone; the actions panel belongs to its manager and is not closed from
// here.
void ClipGridCell::closePresentedPopovers() { closePopover(detailPopover_); }

// Brings the popover in line with the stored ids and visibility, and may be called repeatedly: it
// closes one that is not wanted, keeps one that is open and creates one that is lacking.
void ClipGridCell::updateDetailPopover() {
    const bool wanted = record_ && appState_ && detailPopoverClipRecordID_ && *detailPopoverClipRecordID_ == record_->id &&
                        isVisible() && window() && window()->isVisible();
    if (!wanted) {
        closePopover(detailPopover_);
        return;
    }
    // An open popover already belongs to this clip, because configure() closes it when the cell
    // turns to another.
    if (detailPopover_) {
        return;
    }
    // The detail reads the clip itself, with as much of a long text as it shows.
    detailPopover_ = new ClipRecordPopoverWindow(ClipRecordDetailPopoverContent::make(*record_), this);
    QPointer<ClipGridCell> self(this);
    const QUuid id = record_->id;
    detailPopover_->onUserClose = [self, id] {
        if (!self) {
            return;
        }
        self->closePopover(self->detailPopover_);
        // `id` is the clip the popover was made for. The shared id is cleared only if it still
        // names that clip, since it may have moved on to another clip's popover meanwhile.
        if (self->appState_ && self->appState_->detailPopoverClipRecordID() == id) {
            self->appState_->setDetailPopoverClipRecordID(std::nullopt);
        }
    };
    detailPopover_->showRelativeToAnchor();
}

void ClipGridCell::updateActionsPopover() {
    // The actions panel is the actions panel manager's popup; the cell asks it
    // to open beside this card when the shared state names the card's clip.
    const bool wanted = record_ && appState_ && actionsPopoverClipRecordID_ &&
                        *actionsPopoverClipRecordID_ == record_->id && isVisible() && window() && window()->isVisible();
    Services* services = Services::shared();
    // Unlike the detail popover, a panel that is not wanted is just not opened; nothing is closed
    // here.
    if (!wanted || !services || !services->actionsPanelManager) {
        return;
    }
    ActionsPanelManager& manager = *services->actionsPanelManager;
    // configure() and showEvent() both come through here, so without this check a panel already
    // open for the clip would be read and shown again.
    if (manager.openClipId() == record_->id) {
        return;
    }
    // The panel shows the beginning of a long text; its conversions read the whole text off this thread.
    const std::optional<ClipRecord> clip = currentRecord(ClipRecordRead::shown);
    if (!clip) {
        return;
    }
    // The panel is placed by screen coordinates, so the cell's top left corner is mapped from (0,
    // 0) to global ones and combined with its size.
    manager.showPanel(*clip, QRect(mapToGlobal(QPoint(0, 0)), size()));
}
