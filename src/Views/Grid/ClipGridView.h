#pragma once

#include "Models/ClipRecord.h"
#include "Base/ColorScheme.h"
#include "Views/Grid/ClipGridDataSource.h"
#include "Views/Grid/ClipGridScrollCommand.h"
#include "Views/Grid/ClipGridScrollArea.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class ClipGridCell;
class ClipGridFooterView;
class AppState;
class ClipRecordQueries;
class QLabel;
class QPainter;
class QTimer;
class QVariantAnimation;

// The clip grid: fixed 248 x 224 cards in rows (one column when docked left or
// right), with the list's spacing and insets, an optional back-to-top footer
// and a large label for an empty list. Cell widgets exist only for the
// visible rows and a row of prefetch on each side; they are kept by clip id
// while their clip stays in view and recycled otherwise. The images of the
// cards that come next in the direction of scrolling (the few beyond the
// cells) are read from the store and decoded in the background ahead of them;
// not while the user scrolls live, but as soon as that stops.
//
// configure() compares each new list with the one shown: a new order of ids
// costs one application of the data source (only removals, insertions and
// moves); content, selection and popover changes reconfigure the visible
// cells of those ids in place.
class ClipGridView : public QWidget {
    Q_OBJECT
public:
    static constexpr int itemWidth = 248;
    static constexpr int itemHeight = 224;
    static constexpr int spacing = 12;
    static constexpr int prefetchLimit = 6;

    explicit ClipGridView(QWidget* parent = nullptr);
    ~ClipGridView() override;

    // What cells need beyond the records.
    void setContext(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext);
    std::function<void(const ClipRecord&)> onDelete;
    std::function<void()> onBackToTop;

    void configure(const QList<ClipRecord>& records, bool isHorizontal, const std::optional<QString>& emptyMessage,
                   bool showsBackToTopButton, const QString& backToTopTitle, const QString& localizationIdentifier,
                   std::optional<QUuid> selectedClipRecordID, std::optional<QUuid> detailPopoverClipRecordID,
                   std::optional<QUuid> actionsPopoverClipRecordID, ColorScheme colorScheme);
    void performScrollCommandIfNeeded(const std::optional<ClipGridScrollCommand>& command);

    // Layout values.
    struct Insets {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    Insets sectionInsets() const;
    int columnCount() const;
    QRect itemFrame(qsizetype index) const;  // in content coordinates
    int footerHeight() const;
    int documentHeight() const;

    // State, for the panel and tests.
    ClipGridScrollArea* scrollView() const { return scrollView_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    const ClipGridDataSource& dataSource() const { return dataSource_; }
    const QList<QUuid>& representedRecordIDs() const { return dataSource_.itemIdentifiers(); }
    int contentOffset() const;
    void setContentOffset(int y, bool animated);
    // Cells on screen (and prefetched), by clip id.
    const QHash<QUuid, ClipGridCell*>& visibleItems() const { return visibleItems_; }
    ClipGridCell* itemView(const QUuid& id) const { return visibleItems_.value(id); }
    ClipGridFooterView* footerView() const { return footer_; }
    std::optional<QUuid> lastScrollCommandID() const { return lastScrollCommandID_; }
    // Cell configurations since creation (each one renders a card).
    int cellConfigureCount() const { return cellConfigureCount_; }
    // The last records handed to the grid, by id.
    const QHash<QUuid, ClipRecord>& recordsByID() const { return recordsByID_; }
    // Records handed to image prefetching since creation.
    int prefetchRequestCount() const { return prefetchRequestCount_; }
    bool isLiveScrolling() const { return isLiveScrolling_; }

    // Lays the visible cells out for the current offset (also run on its own).
    void layoutItems();
    // Draws the drop shadows of the visible cards, which reach beyond their cells.
    void paintCardShadows(QPainter& painter, const QRect& exposed) const;
    // Brings the visible cards' relative dates up to date.
    void refreshVisibleRelativeDates();

    // Whether the minute tick of the relative dates runs (only while shown).
    bool isRelativeDateTickRunning() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshVisibleItems(const std::optional<std::set<QUuid>>& ids);
    void configureItem(ClipGridCell* item, const QUuid& id);
    // A card's frame with its shadow: what its coming, going or moving repaints.
    QRect cardPaintRect(const QRect& frame) const;
    void updateScrollRange();
    void scheduleScrollCommand(const ClipGridScrollCommand& command);
    void performScrollCommand(const ClipGridScrollCommand& command);
    // Prefetches the images of the cards beyond the cells in the direction of scrolling.
    void prefetchAhead();
    void prefetch(const QList<QUuid>& ids);
    // The clip with what its card's images are decoded from (a list row has
    // no image bytes and no files), or none when there is nothing to decode
    // ahead: no image, or the image is decoded already.
    std::optional<ClipRecord> recordWithCardImages(const ClipRecord& row) const;
    void setLiveScrolling(bool live);

    ClipGridScrollArea* scrollView_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    ClipGridFooterView* footer_ = nullptr;
    ClipGridDataSource dataSource_;
    QHash<QUuid, ClipRecord> recordsByID_;
    QHash<QUuid, qint64> representedRecordRevisions_;
    QHash<QUuid, ClipGridCell*> visibleItems_;
    QList<ClipGridCell*> reusableItems_;
    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;

    bool hasAppliedSnapshot_ = false;
    bool isHorizontal_ = false;
    bool showsBackToTopButton_ = false;
    QString backToTopTitle_;
    QString localizationIdentifier_;
    std::optional<QString> emptyMessage_;
    std::optional<QUuid> selectedClipRecordID_;
    std::optional<QUuid> detailPopoverClipRecordID_;
    std::optional<QUuid> actionsPopoverClipRecordID_;
    ColorScheme colorScheme_ = ColorScheme::light;

    std::optional<QUuid> lastScrollCommandID_;
    QVariantAnimation* scrollAnimation_ = nullptr;
    QTimer* relativeDateTimer_ = nullptr;
    QTimer* liveScrollTimer_ = nullptr;
    bool isLiveScrolling_ = false;
    int cellConfigureCount_ = 0;
    int prefetchRequestCount_ = 0;
    // The clips whose images were last asked for ahead of the cells, nearest first.
    QList<QUuid> prefetchWindow_;
    // The cells' range of the last layout, and where it was scrolled from.
    qsizetype cellWindowFirst_ = 0;
    qsizetype cellWindowEnd_ = 0;
    int lastLayoutOffset_ = 0;
    bool scrollsUp_ = false;
};
