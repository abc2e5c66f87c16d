/*
 * Drives the clip list and the panel around it against a store kept in memory, and checks what
 * ends up selected, pasted, deleted, shown and scrolled to. A test usually fills the store, builds
 * a list or a window over it, then calls the list or clicks keys. Results are read back from the
 * shared state, the queries and the grid. Store writes return futures and the list can catch up
 * later through the event loop, so checks wait on the future, poll with waitUntil or call settle()
 * first.
 */
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Models/ImageInput.h"
#include "Services/Paste/PasteService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/MemoryStore.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindow.h"
#include "Views/MainWindow/VerticalBottomBar.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// An in-memory store, the shared state and a clip list over them.
struct ClipListFixture : pelutest::MemoryStore {
    // As a member of the derived struct it is destroyed before the appState and queries of the
    // base, which it was built on.
    std::unique_ptr<ClipRecordListContentView> list;
    // Ids in the order the list handed them to pasteAction; a repeated paste adds the same id
    // again.
    QList<QUuid> pasted;

    // Call it after adding the first clips and they are listed without a reload. The fixed column
    // count keeps row arithmetic independent of the widget's width, and the list is not shown, so
    // tests that need laid out cards call show() themselves.
    void makeList(int columns = 5, PanelDockEdge edge = PanelDockEdge::bottom) {
        list = std::make_unique<ClipRecordListContentView>(&appState, queries);
        list->setHorizontalCardCountOverride(columns);
        list->setPanelDockEdge(edge);
        // A paste is only recorded here, while the delete action below goes to the real store and
        // hands its future back to the list.
        list->pasteAction = [this](const ClipRecord& record) { pasted.append(record.id); };
        list->deleteAction = [this](const QUuid& id, ClipRecordDeleteMode mode) {
            return clips->deleteRecord(id, mode);
        };
        list->resize(1320, 360);
    }

    // Blocks on result(), so the clip is in the store by the time its id is returned.
    QUuid addText(const QString& text) {
        const QUuid id = clips->addText(source, text, false).result().value();
        QThread::msleep(2);  // distinct paste times keep the history order stable
        return id;
    }
    // Ids come back oldest first, the reverse of the history order: after addTexts(3), ids[0] is
    // shown at index 2.
    QList<QUuid> addTexts(int n) {
        QList<QUuid> ids;
        for (int i = 0; i < n; ++i) ids.append(addText(QStringLiteral("clip %1").arg(i)));
        return ids;
    }
    // The whole panel, at the grid's usual size, on screen.
    std::unique_ptr<MainWindow> shownPanel() {
        // Returns without running the event loop, so callers wait for the selection or the rows
        // before they use the list.
        auto window = std::make_unique<MainWindow>(&appState, queries);
        window->resize(1320, 360);
        window->show();
        return window;
    }
    QUuid createSpace(const QString& name) {
        return spaces.createSpace(name, QStringLiteral("⭐"), IconType::emoji).result().value();
    }
    // Asking is not passive: a list that was hidden while the store changed reads it now, which is
    // why the hidden panel test looks at the grid's ids instead.
    QList<ClipRecord> shown() { return list->displayedRecords(); }
    std::optional<QUuid> selectedID() const {
        return appState.selectedClipRecord() ? std::optional(appState.selectedClipRecord()->id) : std::nullopt;
    }
    // The index is a position in the displayed order, so in the history 0 is the newest clip.
    void select(int index) { appState.selectClipRecord(pelutest::elementOrFail(shown(), index, QStringLiteral("shown clips")), false); }
    // Gives -1 both when nothing is selected and when the selected clip is not among the displayed
    // ones, since an empty optional equals no id.
    int selectedIndex() {
        const QList<ClipRecord> records = shown();
        for (int i = 0; i < records.size(); ++i) {
            if (records[i].id == selectedID()) return i;
        }
        return -1;
    }
    // Delivers events already queued, reloads directly so that the result does not hang on when a
    // change notice arrives, then delivers what the reload itself posted.
    void settle() {
        QCoreApplication::processEvents();
        list->reload();
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Twelve clips in five columns make the rows 0-4, 5-9 and 10-11. Down adds five and up takes five
// away, so 6 goes to 11 and 11 to 6. From 8 the sum is 13, past the end, and the last clip, 11, is
// taken instead. A move that would leave the grid keeps the selection but still scrolls to that
// end.
TEST(GridClipList, ArrowKeysMoveByColumnsAndRowsAndStayAtTheEnds) {
    ClipListFixture f;
    f.addTexts(12);
    f.makeList(5);
    ASSERT_EQ(f.shown().size(), 12);

    enum Move { right, left, down, up };
    struct Case {
        int from;
        Move move;
        int expected;
        // Empty means that no new scroll command is expected, except for the move up from 11,
        // which is checked separately below.
        std::optional<ClipGridScrollTarget::Kind> scroll;
    } cases[] = {
        {6, down, 11, ClipGridScrollTarget::Kind::bottom},
        {8, down, 11, ClipGridScrollTarget::Kind::bottom},  // the last row is shorter: the last clip
        {10, down, 10, ClipGridScrollTarget::Kind::bottom}, // last row: stays
        {11, up, 6, std::nullopt},                                      // into the middle row: scrolls to the card
        {3, up, 3, ClipGridScrollTarget::Kind::top},        // first row: stays
        {4, right, 5, ClipGridScrollTarget::Kind::record},  // row changed
        {5, right, 6, std::nullopt},                                    // same row: no scroll
        {11, right, 11, ClipGridScrollTarget::Kind::bottom},
        {0, left, 0, ClipGridScrollTarget::Kind::top},
        {7, left, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        f.select(c.from);
        // Commands outlive a case, so the one in force after selecting the start is the baseline.
        // Moves down from 6 and from 8 both aim at the bottom, yet the second must still count as
        // new: a command has to compare unequal to an earlier one with the same target, or a
        // repeated scroll would be lost.
        const auto before = f.list->scrollCommand();
        switch (c.move) {
        case right: f.list->selectNextClipRecord(true); break;
        case left: f.list->selectPreviousClipRecord(true); break;
        case down: f.list->selectNextLineClipRecord(true); break;
        case up: f.list->selectPreviousLineClipRecord(true); break;
        }
        EXPECT_EQ(f.selectedIndex(), c.expected) << "from " << c.from << " move " << int(c.move);
        const auto after = f.list->scrollCommand();
        if (c.scroll) {
            ASSERT_TRUE(after && after != before) << "from " << c.from;
            EXPECT_EQ(after->target.kind, *c.scroll) << "from " << c.from;
            EXPECT_TRUE(after->animated);
        } else if (c.from == 11 && c.move == up) {
            // Compares the whole target, since the kind alone would not tell which card is
            // scrolled to.
            ASSERT_TRUE(after);
            EXPECT_EQ(after->target, ClipGridScrollTarget::record(pelutest::elementOrFail(f.shown(), 6, QStringLiteral("shown clips")).id));
        } else {
            EXPECT_EQ(after, before) << "from " << c.from;
        }
    }
}

// Docking left overrides the requested five columns with one, so a line step and a single step are
// the same: 1 to 2 to 3, then back to 2 and 1.
TEST(GridClipList, VerticalLayoutMovesOneClipForEveryArrow) {
    ClipListFixture f;
    f.addTexts(4);
    f.makeList(5, PanelDockEdge::left);
    EXPECT_EQ(f.list->columns(), 1);
    f.select(1);
    f.list->selectNextClipRecord(false);
    EXPECT_EQ(f.selectedIndex(), 2);
    f.list->selectNextLineClipRecord(false);
    EXPECT_EQ(f.selectedIndex(), 3);
    f.list->selectPreviousLineClipRecord(false);
    f.list->selectPreviousClipRecord(false);
    EXPECT_EQ(f.selectedIndex(), 1);
    // With the detail popover open the selection takes it along, and the grid jumps.
    f.appState.toggleDetailPopover(pelutest::elementOrFail(f.shown(), 1, QStringLiteral("shown clips")));
    // The popover was opened on index 1 and must now belong to index 2, without being toggled
    // again.
    f.list->selectNextLineClipRecord(false);
    EXPECT_EQ(f.appState.detailPopoverClipRecordID(), pelutest::elementOrFail(f.shown(), 2, QStringLiteral("shown clips")).id);
    f.list->selectNextLineClipRecord(false);
    ASSERT_TRUE(f.list->scrollCommand());
    // The moves in this test pass false, and the command carries that on as a scroll without
    // animation.
    EXPECT_FALSE(f.list->scrollCommand()->animated);
}

TEST(GridClipList, ReturnPastesTheSelectedClipAsStoredAndNothingWhenItIsGone) {
    ClipListFixture f;
    f.addTexts(3);
    f.makeList();
    // With no selection this must be a quiet no-op, not a paste of the first clip.
    f.list->pasteSelection();
    EXPECT_TRUE(f.pasted.isEmpty());  // nothing selected

    f.select(1);
    f.list->pasteSelection();
    ASSERT_EQ(f.pasted.size(), 1);
    EXPECT_EQ(f.pasted.first(), pelutest::elementOrFail(f.shown(), 1, QStringLiteral("shown clips")).id);

    // A clip deleted elsewhere is never pasted, even before the list has caught up.
    const QUuid gone = pelutest::elementOrFail(f.shown(), 1, QStringLiteral("shown clips")).id;
    ASSERT_TRUE(f.clips->deleteRecord(gone, ClipRecordDeleteMode::permanent).result());
    // No settle() comes between the delete and this call, so the list may still show the clip. The
    // count staying at 1 means that the selection alone is not enough for a paste; the clip must
    // still be in the store.
    f.list->pasteSelection();
    EXPECT_EQ(f.pasted.size(), 1);
}

// The mode depends on two things, whether the history is on view and whether the clip has a space.
// The three clips cover the combinations: ids[0] is filed in a space, ids[1] is in none, and
// ids[2] is deleted from within a space view.
TEST(GridClipList, DeleteModeFollowsTheViewAndTheClipsSpace) {
    ClipListFixture f;
    const QUuid space = f.createSpace(QStringLiteral("Work"));
    const QList<QUuid> ids = f.addTexts(3);
    f.spaces.moveRecordToSpace(ids[0], space).waitForFinished();
    f.makeList();

    // History view, clip in a space: it only leaves the space.
    ClipRecord inSpace = pelutest::storedRecord(*f.queries, ids[0]);
    EXPECT_EQ(ClipRecordListContentView::deleteMode(true, inSpace), ClipRecordDeleteMode::removeFromSpace);
    f.list->deleteClipRecord(inSpace);
    // Requires the record to exist as well as to have no space, so a clip that was deleted
    // outright would not pass.
    ASSERT_TRUE(pelutest::waitUntil([&] { const auto read = f.queries->record(ids[0]); return read && !read->space.has_value(); }));
    f.settle();
    // Leaving a space costs the history nothing: the same three clips are still listed.
    EXPECT_EQ(f.shown().size(), 3);

    // History view, clip in no space: deleted.
    f.list->deleteClipRecord(pelutest::storedRecord(*f.queries, ids[1]));
    ASSERT_TRUE(pelutest::waitUntil([&] { return !f.queries->record(ids[1]).has_value(); }));

    // A space view deletes permanently, even a clip in no space.
    ClipRecord loose = pelutest::storedRecord(*f.queries, ids[2]);
    EXPECT_EQ(ClipRecordListContentView::deleteMode(false, loose), ClipRecordDeleteMode::permanent);
    // The clip has to be in the space to be listed there. As ids[0] left it earlier, the space
    // view then holds exactly this one clip.
    f.spaces.moveRecordToSpace(ids[2], space).waitForFinished();
    ClipSpace work = pelutest::storedSpace(*f.queries, space);
    f.appState.setSelectedClipSpace(work);
    f.settle();
    ASSERT_EQ(f.shown().size(), 1);
    f.list->deleteClipRecord(pelutest::elementOrFail(f.shown(), 0, QStringLiteral("shown clips")));
    ASSERT_TRUE(pelutest::waitUntil([&] { return !f.queries->record(ids[2]).has_value(); }));
}

// Follows one list down to nothing. From clips 0, 1, 2 the middle one goes and 2 is selected; 2 is
// now last, so its delete falls back to 0; after 0 there is nothing left to select.
TEST(GridClipList, SelectionAfterDeleteGoesToTheNextThenThePreviousClip) {
    ClipListFixture f;
    f.addTexts(3);
    f.makeList();
    const QList<ClipRecord> before = f.shown();

    // The middle clip: the next one.
    f.select(1);
    f.list->deleteSelection();
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == before[2].id; }));
    // The next delete picks a neighbour from the displayed records, so the list must have dropped
    // the deleted clip first.
    f.settle();
    // The last clip: the previous one; its detail popover moves along.
    f.appState.toggleDetailPopover(before[2]);
    f.list->deleteSelection();
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == before[0].id; }));
    EXPECT_EQ(f.appState.detailPopoverClipRecordID(), before[0].id);
    f.settle();
    // The only clip: nothing, and the popover closes.
    f.list->deleteSelection();
    ASSERT_TRUE(pelutest::waitUntil([&] { return !f.selectedID(); }));
    EXPECT_FALSE(f.appState.detailPopoverClipRecordID());

    // Deleting an unselected clip keeps the selection.
    const QList<QUuid> more = f.addTexts(2);
    f.settle();
    f.select(0);
    const QUuid kept = *f.selectedID();
    f.list->deleteClipRecord(pelutest::elementOrFail(f.shown(), 1, QStringLiteral("shown clips")));
    // Two clips were added to an empty history and one is deleted, so a size of 1 marks the delete
    // as done. The selection is compared only after the list has taken it in.
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.queries->history().size() == 1; }));
    f.settle();
    EXPECT_EQ(f.selectedID(), kept);
}

// Here the delete does not pass through the list, which only learns of it from the store. The
// selection still goes to the next clip, but both popovers close, whereas a delete made through
// the list takes the detail popover along to the new selection.
TEST(GridClipList, SelectedClipThatLeavesTheListMovesTheSelectionAndClosesItsPopovers) {
    ClipListFixture f;
    f.addTexts(4);
    f.makeList();
    const QList<ClipRecord> before = f.shown();
    f.select(1);
    f.appState.toggleDetailPopover(before[1]);
    f.appState.setActionsPopoverClipRecordID(before[1].id);

    // Removed by someone else (a sweep, an erase, another view).
    ASSERT_TRUE(f.clips->deleteRecord(before[1].id, ClipRecordDeleteMode::permanent).result());
    // The selection and the popovers are checked right after this without another wait, so they
    // have to be updated together with the records.
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.shown().size() == 3; }));
    EXPECT_EQ(f.selectedID(), before[2].id);
    EXPECT_FALSE(f.appState.detailPopoverClipRecordID());
    EXPECT_FALSE(f.appState.actionsPopoverClipRecordID());

    // The whole history erased: nothing stays selected.
    f.clips->eraseHistory().waitForFinished();
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.shown().isEmpty(); }));
    EXPECT_FALSE(f.selectedID());
}

// The query ignores case and accents: \"cafe\" finds both \"Café order\" and \"CAFE menu\", and
// the later clip comes first.
TEST(GridClipList, SearchListsHitsInQueryOrderAndSelectsTheFirst) {
    ClipListFixture f;
    const QUuid space = f.createSpace(QStringLiteral("Notes"));
    const QUuid older = f.addText(QStringLiteral("Café order"));
    f.addText(QStringLiteral("unrelated"));
    const QUuid newer = f.addText(QStringLiteral("CAFE menu"));
    f.makeList();
    f.list->show();

    f.appState.setSearchQuery(QStringLiteral("cafe"));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == newer; }));
    const QList<ClipRecord> hits = f.shown();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].id, newer);
    EXPECT_EQ(hits[1].id, older);
    // The grid must hold the same ids in the same order as the list's records.
    EXPECT_EQ(f.list->grid()->representedRecordIDs(), (QList<QUuid>{newer, older}));

    // In a space, hits are ordered by their last paste, not by when they joined the space.
    f.appState.setSearchQuery(QString());
    f.spaces.moveRecordToSpace(newer, space).waitForFinished();
    // Keeps the two moves apart in time, so that the order in which the clips joined the space is
    // definite.
    QThread::msleep(5);
    f.spaces.moveRecordToSpace(older, space).waitForFinished();
    f.appState.setSelectedClipSpace(pelutest::storedSpace(*f.queries, space));
    f.settle();
    // The two orders are set against each other: the older clip joined the space last and leads
    // while there is no query, and the search below puts the newer one back in front.
    EXPECT_EQ(pelutest::elementOrFail(f.shown(), 0, QStringLiteral("shown clips")).id, older);  // added to the space last
    f.appState.setSearchQuery(QStringLiteral("café"));
    f.settle();
    ASSERT_EQ(f.shown().size(), 2);
    EXPECT_EQ(pelutest::elementOrFail(f.shown(), 0, QStringLiteral("shown clips")).id, newer);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == newer; }));

    // No hits: the empty text says so.
    f.appState.setSearchQuery(QStringLiteral("nothing like it"));
    f.settle();
    EXPECT_TRUE(f.list->grid()->emptyLabel()->isVisibleTo(f.list.get()));
    EXPECT_EQ(f.list->grid()->emptyLabel()->text(), QStringLiteral("No results found"));
}

// The expected order is built along with the rows, then the list is read to its end three ways: by
// arrow keys, by arrow keys within a search, and by scrolling. Comparing whole id lists catches a
// clip skipped or repeated where two pages meet.
TEST(GridClipList, ALongListIsReadAPageAtATimeAndReachesEveryClipInOrder) {
    ClipListFixture f;
    constexpr qsizetype page = ClipRecordListContentView::pageSize;
    // Two full pages and a short third one, so reading has to go on twice and then notice the end.
    const qsizetype total = 2 * page + 7;
    QList<QUuid> newestFirst;
    QList<QUuid> oddNewestFirst;
    {
        auto db = f.container->openConnection();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Rows go straight into the table in one transaction, which allows a chosen paste time for
        // each and needs no pause between clips.
        db->transaction([&] {
            for (qsizetype i = 0; i < total; ++i) {
                ClipRecord r = ClipRecord::create(ClipRecordType::text);
                r.text = QStringLiteral("%1 clip %2").arg(i % 2 ? QStringLiteral("odd") : QStringLiteral("even")).arg(i);
                // Each clip is one second older than the one before, so the insertion order is
                // also the newest first order.
                r.lastPasteAt = now.addSecs(-i);
                ClipRecordTable::insert(*db, r);
                newestFirst.append(r.id);
                // Odd indexes run from 1 to 2 * page + 5, which makes page + 3 hits: the search
                // too needs a second page, and that page is short.
                if (i % 2) oddNewestFirst.append(r.id);
            }
        });
    }
    f.makeList(5);
    f.list->show();
    ASSERT_EQ(f.shown().size(), page);
    EXPECT_TRUE(f.list->hasMoreRecords());

    // The arrow keys read on before the end of what is read and stop at the last clip.
    auto walk = [&] {
        QList<QUuid> seen{f.selectedID().value()};
        for (;;) {
            f.list->selectNextClipRecord(true);
            if (f.selectedID() == seen.last()) return seen;
            seen.append(f.selectedID().value());
        }
    };
    f.select(0);
    EXPECT_EQ(walk(), newestFirst);
    EXPECT_EQ(f.shown().size(), total);
    EXPECT_FALSE(f.list->hasMoreRecords());

    // A search is read the same way, its hits in history order.
    f.appState.setSearchQuery(QStringLiteral("ODD"));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == oddNewestFirst.first(); }));
    // Only the first page of hits is read at this point; the walk that follows fetches the
    // remaining three.
    EXPECT_EQ(f.shown().size(), page);
    EXPECT_EQ(walk(), oddNewestFirst);

    // Scrolling near the end of the grid reads the next page.
    f.appState.setSearchQuery(QString());
    f.settle();
    // Dropping the query starts over with a single page, although the whole history had been read
    // before the search.
    ASSERT_EQ(f.shown().size(), page);
    QScrollBar* bar = f.list->grid()->scrollView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // At least two pages, not exactly two, since the grid may ask for more once it has grown.
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.shown().size() >= 2 * page; }));
    for (qsizetype i = 0; i < f.shown().size(); ++i) ASSERT_EQ(f.shown()[i].id, newestFirst[i]);
}

// The footer and the bottom inset trade places: with 14 clips there is no footer and an inset of
// 12, with 15 a footer of 72 and an inset of 0.
TEST(GridClipList, EmptyHistoryNamesTheSpaceAndTheFooterAppearsAboveFourteenClips) {
    ClipListFixture f;
    f.makeList();
    EXPECT_EQ(f.list->grid()->emptyLabel()->text(), QStringLiteral("History is empty"));

    f.addTexts(14);
    f.settle();
    EXPECT_EQ(f.list->grid()->footerHeight(), 0);
    EXPECT_EQ(f.list->grid()->sectionInsets().bottom, 12);
    f.addTexts(1);
    f.settle();
    EXPECT_EQ(f.list->grid()->footerHeight(), 72);
    EXPECT_EQ(f.list->grid()->sectionInsets().bottom, 0);
    EXPECT_FALSE(f.list->grid()->emptyLabel()->isVisibleTo(f.list.get()));
}

// One view is moved through all four edges, so the bar has to be exchanged in place, from vertical
// to horizontal as well. No column override is set here: the five columns of the second loop come
// from the view itself at its wide size.
TEST(GridClipList, DockingLeftOrRightUsesTheVerticalBarAndOneColumn) {
    ClipListFixture f;
    f.addTexts(3);
    ClipRecordListView view(&f.appState, f.queries);
    view.show();
    view.resize(272, 800);
    for (PanelDockEdge edge : {PanelDockEdge::left, PanelDockEdge::right}) {
        view.setPanelDockEdge(edge);
        EXPECT_TRUE(qobject_cast<VerticalBottomBar*>(view.bar())) << edge.rawValue().toStdString();
        EXPECT_EQ(view.contentView()->columns(), 1);
        EXPECT_EQ(view.contentView()->grid()->columnCount(), 1);
        EXPECT_EQ(view.contentView()->grid()->sectionInsets().top, 48);
        EXPECT_EQ(view.contentView()->grid()->sectionInsets().bottom, 1);
    }
    view.resize(1320, 360);
    for (PanelDockEdge edge : {PanelDockEdge::top, PanelDockEdge::bottom}) {
        view.setPanelDockEdge(edge);
        EXPECT_TRUE(qobject_cast<HorizontalToolbar*>(view.bar())) << edge.rawValue().toStdString();
        EXPECT_EQ(view.contentView()->grid()->sectionInsets().top, 60);
        EXPECT_EQ(view.contentView()->grid()->columnCount(), 5);
    }
}

// Keys are sent to the window, not to the list, so the whole way from a key press to the list's
// actions is tested.
TEST(GridClipList, PanelKeysReachTheListThroughTheShortcutListener) {
    ClipListFixture f;
    f.addTexts(3);
    const std::unique_ptr<MainWindow> window = f.shownPanel();
    ClipRecordListContentView* list = window->listView()->contentView();
    QList<QUuid> pasted;
    // The window built its own list, so the fixture's recording actions are not on it and are set
    // here again.
    list->pasteAction = [&](const ClipRecord& record) { pasted.append(record.id); };
    list->deleteAction = [&](const QUuid& id, ClipRecordDeleteMode mode) { return f.clips->deleteRecord(id, mode); };
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.appState.selectedClipRecord().has_value(); }));
    const QList<ClipRecord> shown = list->displayedRecords();
    EXPECT_EQ(f.selectedID(), shown[0].id);  // the first clip is selected when the list appears

    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(f.selectedID(), shown[1].id);
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    // Return and the keypad's Enter each paste once, hence the same id twice.
    EXPECT_EQ(pasted, (QList<QUuid>{shown[1].id, shown[1].id}));

    // The Delete key deletes the selection, and so does Backspace.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.queries->history().size() == 2; }));
    EXPECT_FALSE(f.queries->record(shown[1].id));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == shown[2].id; }));
    // Backspace acts on the list as displayed, so wait until the deleted clip is gone from it.
    // Clip 2 is then the last of two, and deleting it moves the selection back to clip 0.
    ASSERT_TRUE(pelutest::waitUntil([&] { return list->displayedRecords().size() == 2; }));
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.queries->history().size() == 1; }));
    EXPECT_FALSE(f.queries->record(shown[2].id));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == shown[0].id; }));

    // Space opens and closes the detail popover of the selection.
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(f.appState.detailPopoverClipRecordID(), shown[0].id);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(f.appState.detailPopoverClipRecordID());
}

// Control+Return, the key the card's menu shows beside Paste as Plain Text,
// pastes the selected clip as plain text: the whole clip as stored (a files
// clip's paths, which its list row lacks); a clip without plain text (an
// image) is not pasted at all.
TEST(GridClipList, ControlReturnPastesTheSelectionAsPlainText) {
    ClipListFixture f;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(pelutest::writeFile(path, "notes"));
    const QByteArray png = pelutest::encodedImage({40, 30}, Qt::darkCyan);
    const QUuid image = f.clips->addImage(f.source, ImageInput::fromData(png)).result().value();
    QThread::msleep(2);
    const QUuid files = f.clips->addFiles(f.source, {QUrl::fromLocalFile(path)}).result().value();
    QThread::msleep(2);
    const QUuid text = f.addText(QStringLiteral("some words"));

    const std::unique_ptr<MainWindow> window = f.shownPanel();
    ClipRecordListContentView* list = window->listView()->contentView();
    QList<QUuid> pasted;
    QList<ClipRecord> pastedAsPlainText;
    list->pasteAction = [&](const ClipRecord& record) { pasted.append(record.id); };
    // Keeps the whole record rather than its id, because the text that would be pasted is worked
    // out from it below.
    list->pasteAsPlainTextAction = [&](const ClipRecord& record) { pastedAsPlainText.append(record); };
    ASSERT_TRUE(pelutest::waitUntil([&] { return list->displayedRecords().size() == 3; }));

    struct Case {
        QUuid clip;
        std::optional<QString> plainText;  // none: nothing is pasted
    };
    const Case cases[] = {{text, QStringLiteral("some words")}, {files, path}, {image, std::nullopt}};
    for (const Case& c : cases) {
        // Qt adds KeypadModifier to the keypad's Enter, so the shortcut must match with that extra
        // modifier present.
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}}) {
            SCOPED_TRACE(c.plainText.value_or(QStringLiteral("image")).toStdString());
            pastedAsPlainText.clear();
            // Selects the row form of the clip, which for files lacks the paths. The path can only
            // come out right below if the full record is read before pasting.
            f.appState.selectClipRecord(f.queries->recordRow(c.clip), false);
            QTest::keyClick(window.get(), key, modifiers);
            // For the image the action must not run at all; a call with an empty text would fail
            // here too.
            if (!c.plainText) {
                EXPECT_TRUE(pastedAsPlainText.isEmpty());
                continue;
            }
            ASSERT_EQ(pastedAsPlainText.size(), 1);
            EXPECT_EQ(pastedAsPlainText[0].id, c.clip);
            EXPECT_EQ(PasteService::plainTextContent(pastedAsPlainText[0]), c.plainText);
        }
    }
    EXPECT_TRUE(pasted.isEmpty());  // Control+Return is not Return
}

TEST(GridClipList, EveryShowOfThePanelStartsAtTheNewestClipAndTheTop) {
    ClipListFixture f;
    f.addTexts(20);
    MainWindow window(&f.appState, f.queries);
    window.listView()->contentView()->setHorizontalCardCountOverride(5);
    window.resize(1320, 360);
    window.show();
    ClipRecordListContentView* list = window.listView()->contentView();
    ClipGridView* grid = list->grid();
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.selectedID() == pelutest::elementOrFail(list->displayedRecords(), 0, QStringLiteral("shown clips")).id; }));

    // The user walks down three rows; the grid follows.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Down);
    }
    ASSERT_EQ(f.selectedID(), list->displayedRecords().at(15).id);
    ASSERT_TRUE(pelutest::waitUntil([&] { return grid->contentOffset() > 0; }));

    // Hidden, then new copies arrive, then shown again (as the panel is, without rebuilding it).
    window.hide();
    const QUuid newest = f.addText(QStringLiteral("copied while hidden"));
    window.show();
    // Both the selection and the offset were far down before hiding, so reaching 0 shows that the
    // appearing panel resets them.
    ASSERT_TRUE(pelutest::waitUntil([&] { return grid->contentOffset() == 0; }));
    EXPECT_EQ(f.selectedID(), newest);
    EXPECT_EQ(pelutest::elementOrFail(list->displayedRecords(), 0, QStringLiteral("shown clips")).id, newest);
    ASSERT_TRUE(list->scrollCommand());
    EXPECT_EQ(list->scrollCommand()->target, ClipGridScrollTarget::top());
    // The return to the top is a jump, so the panel does not open with the grid still scrolling.
    EXPECT_FALSE(list->scrollCommand()->animated);
}

TEST(GridClipList, AHiddenPanelReadsItsListWhenItAppearsOrIsAskedForIt) {
    ClipListFixture f;
    f.addTexts(2);
    const std::unique_ptr<MainWindow> window = f.shownPanel();
    ClipRecordListContentView* list = window->listView()->contentView();
    ClipGridView* grid = list->grid();
    ASSERT_TRUE(pelutest::waitUntil([&] { return grid->representedRecordIDs().size() == 2; }));

    // Commits while the panel is hidden leave the list unread.
    window->hide();
    const QUuid newest = f.addText(QStringLiteral("copied while hidden"));
    // Runs the event loop long enough for a change notice to arrive. The grid's ids are checked,
    // not displayedRecords(), because that call would itself read the list.
    QTest::qWait(50);
    EXPECT_EQ(grid->representedRecordIDs().size(), 2);

    // The panel appearing reads it.
    window->show();
    // value(0) yields a null id for an empty grid, so polling is harmless before the cards exist.
    ASSERT_TRUE(pelutest::waitUntil([&] { return grid->representedRecordIDs().value(0) == newest; }));

    // So does asking for the list while the panel is hidden.
    window->hide();
    const QUuid later = f.addText(QStringLiteral("copied while hidden again"));
    QTest::qWait(50);
    EXPECT_EQ(grid->representedRecordIDs().value(0), newest);
    // This call does the reading: two clips from the start and one from each hidden spell make
    // four.
    const QList<ClipRecord> shown = list->displayedRecords();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.first().id, later);
}

TEST(GridClipList, ACardsDeleteDecidesByTheClipAsStoredNow) {
    ClipListFixture f;
    const QList<QUuid> ids = f.addTexts(2);
    f.makeList();
    f.list->show();
    ClipGridView* grid = f.list->grid();
    // itemView gives null until a card exists for the clip.
    ASSERT_TRUE(pelutest::waitUntil([&] { return grid->itemView(ids[0]) && grid->itemView(ids[1]); }));
    QList<ClipRecordDeleteMode> modes;
    f.list->deleteAction = [&](const QUuid& id, ClipRecordDeleteMode mode) {
        modes.append(mode);
        return f.clips->deleteRecord(id, mode);
    };

    // Filed into a space elsewhere; the card still shows the clip as it was.
    const QUuid space = f.createSpace(QStringLiteral("Work"));
    f.spaces.moveRecordToSpace(ids[0], space).waitForFinished();
    ClipGridCell* filed = grid->itemView(ids[0]);
    // Makes sure of the premise: the card still holds the clip without a space, so a decision
    // based on the card would pick another mode.
    ASSERT_FALSE(filed->record()->space);
    std::unique_ptr<QMenu> menu(filed->makeContextMenu());
    for (QAction* action : menu->actions()) {
        // The entry is found by its English label, so the test relies on the interface being in
        // English.
        if (action->text() == QStringLiteral("Delete")) action->trigger();
    }
    // It leaves its space and stays in the history rather than being hidden.
    EXPECT_EQ(modes, QList<ClipRecordDeleteMode>{ClipRecordDeleteMode::removeFromSpace});

    // Deleted elsewhere: the card's Delete asks the store for nothing.
    ASSERT_TRUE(f.clips->deleteRecord(ids[1], ClipRecordDeleteMode::permanent).result());
    grid->itemView(ids[1])->deleteMenuItem();
    // Still the single mode from the first clip, so the delete action was not called for a clip
    // the store no longer has.
    EXPECT_EQ(modes.size(), 1);
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.queries->history().size() == 1; }));
    EXPECT_FALSE(pelutest::storedRow(*f.queries, ids[0]).space);
}
