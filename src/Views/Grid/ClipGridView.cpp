#include "Views/Grid/ClipGridView.h"

#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Base/Logging.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Cards/CardImageCacheKey.h"
#include "Views/Cards/ClipCardSnapshotCache.h"
#include "Views/Cards/CardVideoSources.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridFooterView.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

PELU_LOGGING_CATEGORY(lcList, "main-window-list")

ClipGridView::ClipGridView(QWidget* parent) : QWidget(parent) {
    scrollView_ = new ClipGridScrollArea(this);
    scrollView_->onScroll = [this] { layoutItems(); };
    scrollView_->onViewportResize = [this] {
        updateScrollRange();
        layoutItems();
    };
    scrollView_->onLiveScroll = [this] { setLiveScrolling(true); };
    scrollView_->onPaintBeneathItems = [this](QPainter& painter, const QRect& exposed) {
        paintCardShadows(painter, exposed);
    };

    footer_ = new ClipGridFooterView(scrollView_->viewport());
    footer_->hide();

    emptyLabel_ = new QLabel(this);
    emptyLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    emptyLabel_->setWordWrap(true);
    QFont font = emptyLabel_->font();
    font.setPixelSize(34);
    font.setWeight(QFont::Normal);
    emptyLabel_->setFont(font);
    emptyLabel_->setForegroundRole(QPalette::PlaceholderText);
    emptyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyLabel_->hide();

    liveScrollTimer_ = new QTimer(this);
    liveScrollTimer_->setSingleShot(true);
    liveScrollTimer_->setInterval(150);
    connect(liveScrollTimer_, &QTimer::timeout, this, [this] { setLiveScrolling(false); });

    // The dates tick once a minute while the grid is on screen; a hidden
    // panel has no timer running, and catches up when shown again.
    relativeDateTimer_ = new QTimer(this);
    relativeDateTimer_->setInterval(60 * 1000);
    connect(relativeDateTimer_, &QTimer::timeout, this, [this] {
        if (window() && window()->isVisible()) {
            refreshVisibleRelativeDates();
        }
    });
    // Cards of another icon theme are built anew: their snapshots hold the
    // file icons of the old one.
    connect(&IconThemeFollower::shared(), &IconThemeFollower::changed, this, [this] {
        ClipCardSnapshotCache::shared().cache().removeAll();
        refreshVisibleItems(std::nullopt);
    });
    // Cards of files drawn with their stored facts take what looks at the
    // files found (their snapshots' keys name the looks' generation).
    connect(&LookedFileTypes::shared(), &LookedFileTypes::changed, this, [this] { refreshVisibleItems(std::nullopt); });
}

ClipGridView::~ClipGridView() = default;

void ClipGridView::setContext(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext) {
    appState_ = appState;
    modelContext_ = std::move(modelContext);
}

void ClipGridView::setLiveScrolling(bool live) {
    if (live) {
        isLiveScrolling_ = true;
        liveScrollTimer_->start();
        return;
    }
    isLiveScrolling_ = false;
    refreshVisibleRelativeDates();
    // What was not prefetched while the user scrolled.
    prefetchAhead();
}

void ClipGridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!relativeDateTimer_->isActive()) {
        refreshVisibleRelativeDates();
        relativeDateTimer_->start();
    }
}

void ClipGridView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    relativeDateTimer_->stop();
}

bool ClipGridView::isRelativeDateTickRunning() const { return relativeDateTimer_->isActive(); }

void ClipGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    const int labelWidth = std::max(0, width() - 48);
    emptyLabel_->setGeometry(24, 164, labelWidth, emptyLabel_->heightForWidth(labelWidth) + 4);
}

// ---- Layout values ----

ClipGridView::Insets ClipGridView::sectionInsets() const {
    Insets insets;
    insets.top = isHorizontal_ ? 60 : 48;
    insets.left = 12;
    insets.right = 12;
    insets.bottom = showsBackToTopButton_ ? 0 : (isHorizontal_ ? 12 : 1);
    return insets;
}

int ClipGridView::columnCount() const {
    const Insets insets = sectionInsets();
    const int width = std::max(scrollView_->viewport()->width(), 272);
    const int available = width - insets.left - insets.right;
    return std::max(1, (available + spacing) / (itemWidth + spacing));
}

QRect ClipGridView::itemFrame(qsizetype index) const {
    const Insets insets = sectionInsets();
    const int columns = columnCount();
    const int row = int(index / columns);
    const int column = int(index % columns);
    return QRect(insets.left + column * (itemWidth + spacing), insets.top + row * (itemHeight + spacing), itemWidth,
                 itemHeight);
}

int ClipGridView::footerHeight() const {
    return showsBackToTopButton_ ? ClipGridFooterView::height : 0;
}

int ClipGridView::documentHeight() const {
    const Insets insets = sectionInsets();
    const qsizetype count = dataSource_.count();
    const int columns = columnCount();
    const int rows = int((count + columns - 1) / columns);
    const int itemsHeight = rows > 0 ? rows * itemHeight + (rows - 1) * spacing : 0;
    const int content = insets.top + itemsHeight + insets.bottom + footerHeight();
    return std::max({content, scrollView_->viewport()->height(), itemHeight});
}

int ClipGridView::contentOffset() const { return scrollView_->verticalScrollBar()->value(); }

void ClipGridView::updateScrollRange() {
    QScrollBar* bar = scrollView_->verticalScrollBar();
    const int visible = scrollView_->viewport()->height();
    bar->setPageStep(std::max(1, visible));
    bar->setRange(0, std::max(0, documentHeight() - visible));
}

// ---- Update pass ----

void ClipGridView::configure(const QList<ClipRecord>& records, bool isHorizontal,
                                                  const std::optional<QString>& emptyMessage,
                                                  bool showsBackToTopButton, const QString& backToTopTitle,
                                                  const QString& localizationIdentifier,
                                                  std::optional<QUuid> selectedClipRecordID,
                                                  std::optional<QUuid> detailPopoverClipRecordID,
                                                  std::optional<QUuid> actionsPopoverClipRecordID,
                                                  ColorScheme colorScheme) {
    QList<QUuid> newIDs;
    newIDs.reserve(records.size());
    std::set<QUuid> changed;
    for (const ClipRecord& record : records) {
        newIDs.append(record.id);
        const auto known = representedRecordRevisions_.constFind(record.id);
        if (known != representedRecordRevisions_.cend() && known.value() != record.renderRevisionValue()) {
            changed.insert(record.id);
        }
    }
    const bool idsUnchanged = hasAppliedSnapshot_ && dataSource_.itemIdentifiers() == newIDs;
    const bool footerChanged = backToTopTitle_ != backToTopTitle || showsBackToTopButton_ != showsBackToTopButton;
    const bool emptyMessageChanged = emptyMessage_ != emptyMessage;
    const bool layoutChanged = isHorizontal_ != isHorizontal || showsBackToTopButton_ != showsBackToTopButton;
    // Cards ahead whose clips changed have other images to decode.
    if (!idsUnchanged || !changed.empty()) {
        prefetchWindow_.clear();
    }
    bool reconfigureAll = false;
    if (hasAppliedSnapshot_) {
        reconfigureAll = colorScheme_ != colorScheme || localizationIdentifier_ != localizationIdentifier;
        // The clips that gain or lose the selection or a popover; a clip that
        // keeps them has nothing new to show.
        const std::pair<std::optional<QUuid>, std::optional<QUuid>> roles[] = {
            {selectedClipRecordID_, selectedClipRecordID},
            {detailPopoverClipRecordID_, detailPopoverClipRecordID},
            {actionsPopoverClipRecordID_, actionsPopoverClipRecordID},
        };
        for (const auto& [before, after] : roles) {
            if (before == after) {
                continue;
            }
            for (const auto& id : {before, after}) {
                if (id) {
                    changed.insert(*id);
                }
            }
        }
    }

    representedRecordRevisions_.clear();
    recordsByID_.clear();
    recordsByID_.reserve(records.size());
    for (const ClipRecord& record : records) {
        representedRecordRevisions_.insert(record.id, record.renderRevisionValue());
        recordsByID_.insert(record.id, record);
    }
    isHorizontal_ = isHorizontal;
    showsBackToTopButton_ = showsBackToTopButton;
    backToTopTitle_ = backToTopTitle;
    localizationIdentifier_ = localizationIdentifier;
    emptyMessage_ = emptyMessage;
    selectedClipRecordID_ = selectedClipRecordID;
    detailPopoverClipRecordID_ = detailPopoverClipRecordID;
    actionsPopoverClipRecordID_ = actionsPopoverClipRecordID;
    colorScheme_ = colorScheme;

    if (emptyMessageChanged) {
        emptyLabel_->setText(emptyMessage.value_or(QString()));
        emptyLabel_->setVisible(emptyMessage.has_value());
        const int labelWidth = std::max(0, width() - 48);
        emptyLabel_->setGeometry(24, 164, labelWidth, emptyLabel_->heightForWidth(labelWidth) + 4);
    }
    if (footerChanged) {
        QPointer<ClipGridView> self(this);
        footer_->configure(backToTopTitle_, [self] {
            if (self && self->onBackToTop) {
                self->onBackToTop();
            }
        });
    }

    if (!idsUnchanged) {
        const ClipGridDataSource::Changes changes = dataSource_.apply(newIDs);
        hasAppliedSnapshot_ = true;
        // Cells of clips that left the list go back to the pool now.
        for (const QUuid& id : changes.removed) {
            if (ClipGridCell* item = visibleItems_.take(id)) {
                scrollView_->viewport()->update(cardPaintRect(item->geometry()));  // its shadow goes too
                item->prepareForReuse();
                item->hide();
                reusableItems_.append(item);
            }
        }
    }
    if (!idsUnchanged || layoutChanged) {
        updateScrollRange();
    }
    if (reconfigureAll) {
        refreshVisibleItems(std::nullopt);
        scrollView_->viewport()->update();  // shadows of the new scheme
    } else {
        std::set<QUuid> changedVisible;
        for (const QUuid& id : changed) {
            if (visibleItems_.contains(id)) {
                changedVisible.insert(id);
            }
        }
        if (!changedVisible.empty()) {
            refreshVisibleItems(changedVisible);
        }
    }
    layoutItems();
}

void ClipGridView::refreshVisibleItems(const std::optional<std::set<QUuid>>& ids) {
    for (auto it = visibleItems_.cbegin(); it != visibleItems_.cend(); ++it) {
        if (!ids || ids->count(it.key())) {
            configureItem(it.value(), it.key());
        }
    }
}

void ClipGridView::configureItem(ClipGridCell* item, const QUuid& id) {
    const auto record = recordsByID_.constFind(id);
    if (record == recordsByID_.cend() || !appState_) {
        item->prepareForReuse();
        return;
    }
    ++cellConfigureCount_;
    QPointer<ClipGridView> self(this);
    item->configure(record.value(), appState_, modelContext_, colorScheme_, selectedClipRecordID_,
                    detailPopoverClipRecordID_, actionsPopoverClipRecordID_, [self](const ClipRecord& clip) {
                        if (self && self->onDelete) {
                            self->onDelete(clip);
                        }
                    });
}

void ClipGridView::paintCardShadows(QPainter& painter, const QRect& exposed) const {
    const QPointF offset = ClipCardView::shadowImageOffset();
    for (ClipGridCell* item : std::as_const(visibleItems_)) {
        if (!item->isVisible() || !item->record()) {
            continue;
        }
        const auto& snapshot = item->visualView()->snapshot();
        const QImage& shadow =
            ClipCardView::shadowImage(snapshot ? snapshot->colorScheme : colorScheme_);
        const QPointF at = QPointF(item->geometry().topLeft()) + offset;
        if (exposed.intersects(QRectF(at, QSizeF(shadow.size())).toAlignedRect())) {
            painter.drawImage(at, shadow);
        }
    }
}

QRect ClipGridView::cardPaintRect(const QRect& frame) const {
    const QSize shadow = ClipCardView::shadowImage(colorScheme_).size();
    const QPointF at = QPointF(frame.topLeft()) + ClipCardView::shadowImageOffset();
    return frame.united(QRectF(at, QSizeF(shadow)).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void ClipGridView::layoutItems() {
    const qsizetype count = dataSource_.count();
    const int offset = contentOffset();
    const int visibleHeight = scrollView_->viewport()->height();
    const int columns = columnCount();
    const int rowStride = itemHeight + spacing;
    const int top = sectionInsets().top;
    // The rows on screen and one more on each side.
    const int firstRow = std::max(0, (offset - top) / rowStride - 1);
    const int lastRow = std::max(0, (offset + visibleHeight - top) / rowStride + 1);
    const qsizetype first = std::min<qsizetype>(count, qsizetype(firstRow) * columns);
    const qsizetype end = std::min<qsizetype>(count, qsizetype(lastRow + 1) * columns);
    if (offset != lastLayoutOffset_) {
        scrollsUp_ = offset < lastLayoutOffset_;
        lastLayoutOffset_ = offset;
    }
    cellWindowFirst_ = first;
    cellWindowEnd_ = end;

    QSet<QUuid> wanted;
    wanted.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        wanted.insert(dataSource_.itemIdentifier(i));
    }
    // Card shadows reach beyond the cells: a cell that moves, comes or goes
    // repaints its surroundings, where it was and where it is. Nothing else
    // is repainted; a card that only moved shows its kept rendering.
    QRegion damaged;
    for (auto it = visibleItems_.begin(); it != visibleItems_.end();) {
        if (!wanted.contains(it.key())) {
            if (!it.value()->isHidden()) {
                damaged += cardPaintRect(it.value()->geometry());
            }
            it.value()->prepareForReuse();
            it.value()->hide();
            reusableItems_.append(it.value());
            it = visibleItems_.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = first; i < end; ++i) {
        const QUuid id = dataSource_.itemIdentifier(i);
        ClipGridCell* item = visibleItems_.value(id);
        const QRect frame = itemFrame(i).translated(0, -offset);
        if (!item) {
            item = reusableItems_.isEmpty() ? new ClipGridCell(scrollView_->viewport())
                                            : reusableItems_.takeLast();
            visibleItems_.insert(id, item);
            item->setGeometry(frame);
            configureItem(item, id);
            item->show();
            // Showing posts a repaint of the cell and its card for later; it
            // joins the repaint of this pass now instead of making a second
            // pass after it (the region is in `damaged` already).
            QCoreApplication::sendPostedEvents(item, QEvent::UpdateLater);
            QCoreApplication::sendPostedEvents(item->visualView(), QEvent::UpdateLater);
            damaged += cardPaintRect(frame);
        } else if (item->geometry() != frame) {
            damaged += cardPaintRect(item->geometry());
            damaged += cardPaintRect(frame);
            item->setGeometry(frame);
        }
    }
    if (!damaged.isEmpty()) {
        // One rectangle: the cards' frames and shadows make a region of many,
        // which the raster engine fills span by span.
        scrollView_->viewport()->update(damaged.boundingRect());
    }
    if (showsBackToTopButton_ && count > 0) {
        const int rows = int((count + columns - 1) / columns);
        const int y = top + rows * itemHeight + (rows - 1) * spacing + sectionInsets().bottom - offset;
        footer_->setGeometry(0, y, scrollView_->viewport()->width(), ClipGridFooterView::height);
        footer_->show();
    } else {
        footer_->hide();
    }
    prefetchAhead();
}

void ClipGridView::prefetchAhead() {
    // The cards that come into the cells next: after the last cell when
    // scrolling down (and at first), before the first when scrolling up; at
    // either end of the list, those on its other side.
    const qsizetype count = dataSource_.count();
    const bool upward = scrollsUp_ ? cellWindowFirst_ > 0 : cellWindowEnd_ >= count;
    QList<QUuid> ahead;
    if (upward) {
        for (qsizetype i = std::min(cellWindowFirst_, count) - 1; i >= 0 && ahead.size() < prefetchLimit; --i) {
            ahead.append(dataSource_.itemIdentifier(i));
        }
    } else {
        for (qsizetype i = cellWindowEnd_; i < count && ahead.size() < prefetchLimit; ++i) {
            ahead.append(dataSource_.itemIdentifier(i));
        }
    }
    prefetch(ahead);
}

void ClipGridView::prefetch(const QList<QUuid>& ids) {
    if (isLiveScrolling_) {
        return;  // asked again when live scrolling ends
    }
    QList<QUuid> window;
    for (const QUuid& id : ids) {
        if (window.size() >= prefetchLimit) {
            break;
        }
        window.append(id);
        // Asked for at the last layout already, or drawn by its cell.
        if (prefetchWindow_.contains(id) || visibleItems_.contains(id)) {
            continue;
        }
        const auto record = recordsByID_.constFind(id);
        if (record == recordsByID_.cend()) {
            continue;
        }
        if (const std::optional<ClipRecord> withImages = recordWithCardImages(record.value())) {
            ++prefetchRequestCount_;
            ClipCardSnapshotCache::shared().prefetchImages(*withImages);
        }
    }
    prefetchWindow_ = std::move(window);
}

std::optional<ClipRecord> ClipGridView::recordWithCardImages(const ClipRecord& row) const {
    ImageRenderCache::Cache& cache = ImageRenderCache::shared().cache();
    ClipRecord record = row;
    switch (row.type) {
    case ClipRecordType::image:
        // The key needs no bytes: a decoded thumbnail costs no read.
        if (cache.contains(CardImageCacheKey::imageThumbnail(row))) {
            return std::nullopt;
        }
        if (!record.blobsLoaded && modelContext_) {
            modelContext_->loadBlobs(record);
        }
        return record.imageThumbnail ? std::optional(record) : std::nullopt;
    case ClipRecordType::link: {
        const bool needsBytes = !cache.contains(CardImageCacheKey::linkPreview(row)) ||
                                (!row.linkFaviconFilePath && !cache.contains(CardImageCacheKey::linkFavicon(row)));
        if (needsBytes && !record.blobsLoaded && modelContext_) {
            modelContext_->loadBlobs(record);
        }
        return record;
    }
    case ClipRecordType::video:
        if (!record.filesLoaded && modelContext_) {
            // Covers are read only when no cover of the first file is held already.
            QList<FileRecord> files = modelContext_->files(row.id);
            if (!files.isEmpty() && !CardVideoSources::thumbnail(files.first())) {
                files = modelContext_->files(row.id, true);
            }
            record.files = std::move(files);
            record.filesLoaded = true;
        }
        return record;
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::files:
    case ClipRecordType::color:
        break;
    }
    return std::nullopt;
}

void ClipGridView::refreshVisibleRelativeDates() {
    for (ClipGridCell* item : std::as_const(visibleItems_)) {
        item->refreshRelativeDate();
    }
}

// ---- Scroll commands ----

void ClipGridView::performScrollCommandIfNeeded(
    const std::optional<ClipGridScrollCommand>& command) {
    if (!command || command->id == lastScrollCommandID_) {
        return;
    }
    lastScrollCommandID_ = command->id;
    scheduleScrollCommand(*command);
}

void ClipGridView::scheduleScrollCommand(const ClipGridScrollCommand& command) {
    QPointer<ClipGridView> self(this);
    // After the current update has returned; a newer command wins.
    QTimer::singleShot(0, this, [self, command] {
        if (!self || self->lastScrollCommandID_ != command.id) {
            return;
        }
        self->updateScrollRange();
        self->performScrollCommand(command);
    });
}

void ClipGridView::performScrollCommand(const ClipGridScrollCommand& command) {
    const int visible = scrollView_->viewport()->height();
    switch (command.target.kind) {
    case ClipGridScrollTarget::Kind::top:
        setContentOffset(0, command.animated);
        break;
    case ClipGridScrollTarget::Kind::bottom:
        setContentOffset(std::max(0, documentHeight() - visible), command.animated);
        break;
    case ClipGridScrollTarget::Kind::record: {
        const qsizetype index = dataSource_.indexOf(command.target.recordID);
        if (index < 0) {
            return;
        }
        const QRect frame = itemFrame(index);
        setContentOffset(frame.y() + frame.height() / 2 - visible / 2, command.animated);
        break;
    }
    }
}

void ClipGridView::setContentOffset(int y, bool animated) {
    updateScrollRange();
    QScrollBar* bar = scrollView_->verticalScrollBar();
    const int maxY = std::max(0, documentHeight() - scrollView_->viewport()->height());
    const int target = std::clamp(y, 0, maxY);
    if (scrollAnimation_) {
        scrollAnimation_->stop();
        scrollAnimation_->deleteLater();
        scrollAnimation_ = nullptr;
    }
    if (!animated || bar->value() == target) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(300);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(curve);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    QPointer<QScrollBar> guardedBar(bar);
    connect(animation, &QVariantAnimation::valueChanged, this, [guardedBar](const QVariant& value) {
        if (guardedBar) {
            guardedBar->setValue(value.toInt());
        }
    });
    scrollAnimation_ = animation;
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
        if (scrollAnimation_ == animation) {
            scrollAnimation_ = nullptr;
        }
        animation->deleteLater();
    });
    animation->start();
}
