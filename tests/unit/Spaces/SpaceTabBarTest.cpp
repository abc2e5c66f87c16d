// The spaces bar: History and the spaces in stored order, selection, moving
// between spaces, tabs dragged to reorder, clips dropped on a tab, and a bar
// that comes to rest and gives way when short of room.
#include "SpaceBarFixture.h"

#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Spaces/NewSpaceButton.h"
#include "Views/Spaces/SpaceIconView.h"
#include "Views/Spaces/SpaceNameView.h"
#include "Views/Spaces/SpaceTabItem.h"
#include "support/Reads.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using spacestest::BarFixture;

// Hands the tab a mouse event of the left button at `pos`, its own place;
// `buttons` are those held after it.
void sendMouse(SpaceTabItem* tab, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, tab->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(tab, &event);
}

TEST(SpaceTabBar, ShowsHistoryThenTheSpacesInStoredOrderAndHighlightsTheSelection) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({a, b}));
    EXPECT_TRUE(f.bar->historyTab()->configuration().isSelected);

    f.appState.setSearchQuery("x");  // searching: History shows unselected
    f.settle();
    EXPECT_FALSE(f.bar->historyTab()->configuration().isSelected);
    EXPECT_FALSE(f.bar->tab(a)->configuration().isSelected);

    f.appState.setSelectedClipSpace(pelutest::elementOrFail(f.bar->displayedSpaces(), 1, QStringLiteral("shown spaces")));
    f.settle();
    EXPECT_TRUE(f.bar->tab(b)->configuration().isSelected);  // a space stays highlighted while searching

    // A space added later takes its place after the others; History's frame comes first.
    const QUuid c = f.createSpace("C");
    ASSERT_TRUE(f.waitFor([&] { return f.displayedIds().size() == 3; }));
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({a, b, c}));
    const QHash<QUuid, QRectF> frames = f.bar->itemFrames();
    EXPECT_LT(frames.value(historyClipSpaceID()).x(), frames.value(a).x());
    EXPECT_LT(frames.value(a).x(), frames.value(b).x());
    EXPECT_LT(frames.value(b).x(), frames.value(c).x());
}

// A bar on screen comes to rest: laying out its tabs does not ask for yet
// another layout, so nothing is laid out or painted again until something
// changes (a bar that keeps laying itself out holds a processor busy while
// the panel is shown).
TEST(SpaceTabBar, ComesToRestOnceLaidOut) {
    for (const int width : {900, 260}) {  // with room, and short of it (names give way)
        BarFixture f;
        f.createSpace(QStringLiteral("Work"));
        f.createSpace(QStringLiteral("A space with quite a long name"));
        f.makeBar();
        f.bar->resize(width, SpaceTabBar::barHeight);
        f.settle();
        struct Counter : QObject {
            int layouts = 0;
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                layouts += event->type() == QEvent::LayoutRequest;
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        QWidget* strip = f.bar->findChild<QWidget*>(QStringLiteral("SpaceTabStrip"));
        ASSERT_TRUE(strip);
        strip->installEventFilter(&counter);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(counter.layouts, 0) << "width " << width;
        EXPECT_EQ(counter.paints, 0) << "width " << width;
    }
}

TEST(SpaceTabBar, NextAndPreviousSpaceWrapAround) {
    BarFixture f;
    f.makeBar();
    // No spaces: both stay on History.
    Notifications::post(Notifications::SelectNextSpace{});
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());
    Notifications::post(Notifications::SelectPreviousSpace{});
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());

    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    ASSERT_TRUE(f.waitFor([&] { return f.displayedIds().size() == 2; }));
    struct Step {
        bool next;
        QUuid expected;
    };
    const QList<Step> steps = {{true, a}, {true, b}, {true, historyClipSpaceID()}, {false, b}, {false, a},
                               {false, historyClipSpaceID()}, {false, b}};
    for (const Step& step : steps) {
        f.appState.setSearchQuery("query");
        if (step.next) {
            Notifications::post(Notifications::SelectNextSpace{});
        } else {
            Notifications::post(Notifications::SelectPreviousSpace{});
        }
        EXPECT_EQ(f.appState.selectedClipSpace().id, step.expected);
        EXPECT_TRUE(f.appState.searchQuery().isEmpty());  // each step leaves search
    }
    // A selection that is not among the tabs counts as History.
    f.appState.setSelectedClipSpace(ClipSpace(QUuid::createUuid(), "gone", "", IconType::emoji));
    Notifications::post(Notifications::SelectNextSpace{});
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);

    // Off screen the bar hears no shortcut, and no emoji picker stays open.
    f.bar->tab(a)->setShowEmojiPicker(true);
    f.bar->hide();
    EXPECT_FALSE(f.bar->tab(a)->isShowEmojiPicker());
    Notifications::post(Notifications::SelectNextSpace{});
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
}

TEST(SpaceTabItem, AClickSelectsAndASecondClickOnTheSelectedTabScrollsToTopOnce) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    f.makeBar();
    int scrolls = 0;
    auto token = Notifications::observe<Notifications::ClipRecordListScrollToTop>(
        nullptr, [&](const Notifications::ClipRecordListScrollToTop&) { ++scrolls; });
    f.appState.setSearchQuery("query");
    f.bar->tab(a)->handleClick({40, 10}, 1000);
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());

    f.appState.setSearchQuery("again");
    f.bar->tab(a)->handleClick({40, 10}, 5000);
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());
}

TEST(SpaceTabItem, DoubleClickNeedsAtMostPoint3SecondsAndSixPoints) {
    struct Case {
        qint64 intervalMs;
        QPointF second;
        const char* expected;  // "rename", "picker" or "none"
    };
    const QList<Case> cases = {
        {300, {46, 10}, "rename"},  // 6 points to the right, 0.30 s later
        {310, {40, 10}, "none"},
        {0, {46.1, 10}, "none"},
        {100, {28, 10}, "picker"},
        {100, {28.5, 10}, "rename"},
    };
    for (const Case& c : cases) {
        BarFixture f;
        const QUuid a = f.createSpace("A");
        f.makeBar();
        SpaceTabItem* tab = f.bar->tab(a);
        const QPointF first = std::string(c.expected) == "none" || c.second.x() > 30 ? QPointF(40, 10) : c.second;
        tab->handleClick(first, 10000);
        tab->handleClick(c.second, 10000 + c.intervalMs);
        f.settle();
        const bool renaming = f.bar->editingSpaceId() == a;
        const bool picker = tab->isShowEmojiPicker();
        EXPECT_EQ(renaming, std::string(c.expected) == "rename") << c.intervalMs << " " << c.second.x();
        EXPECT_EQ(picker, std::string(c.expected) == "picker") << c.intervalMs << " " << c.second.x();
        tab->setShowEmojiPicker(false);
    }
    // History: a double click only selects and scrolls.
    BarFixture f;
    f.makeBar();
    f.bar->historyTab()->handleClick({40, 10}, 1000);
    f.bar->historyTab()->handleClick({40, 10}, 1100);
    EXPECT_FALSE(f.bar->editingSpaceId());
    EXPECT_FALSE(f.bar->historyTab()->isShowEmojiPicker());
}

TEST(SpaceTabBar, DraggingATabReordersTheSpacesAndStoresThousands) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    const QUuid c = f.createSpace("C");
    f.makeBar();
    const QHash<QUuid, QRectF> frames = f.bar->itemFrames();
    const QPointF start = frames.value(a).center();

    // Dropping a tab back where it started writes nothing.
    f.bar->handleDragChanged(start, start + QPointF(5, 0));
    ASSERT_TRUE(f.bar->draggedSpace());
    EXPECT_TRUE(f.bar->suppressTapAfterDrag());
    f.bar->handleDragEnded();
    f.settle();
    EXPECT_EQ(f.storedIds(), QList<QUuid>({a, b, c}));

    // A past the last tab: the end slot.
    const QPointF end(frames.value(c).right() + 10, start.y());
    f.bar->handleDragChanged(start, start + QPointF(5, 0));
    f.bar->handleDragChanged(start, end);
    EXPECT_EQ(f.bar->draggedSpace()->placeholderIndex, 2);
    f.bar->handleDragEnded();
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({b, c, a}));  // shown at once
    ASSERT_TRUE(f.waitFor([&] { return f.storedIds() == QList<QUuid>({b, c, a}); }));
    EXPECT_EQ(f.storedOrders(), QList<double>({1000, 2000, 3000}));

    // A drag that starts on History or outside every tab picks nothing up.
    f.bar->handleDragChanged(frames.value(historyClipSpaceID()).center(), end);
    EXPECT_FALSE(f.bar->draggedSpace());
    f.bar->handleDragEnded();
    EXPECT_TRUE(f.waitFor([&] { return !f.bar->suppressTapAfterDrag(); }));
}

TEST(SpaceTabBar, TheReleaseThatEndsADragIsNoClick) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    f.createSpace("B");
    f.makeBar();
    SpaceTabItem* tab = f.bar->tab(a);
    const QPointF local(30, 10);
    sendMouse(tab, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(tab, QEvent::MouseMove, local + QPointF(2, 0), Qt::LeftButton);  // under 4 points: still a click
    EXPECT_FALSE(f.bar->draggedSpace());
    sendMouse(tab, QEvent::MouseMove, local + QPointF(20, 0), Qt::LeftButton);
    EXPECT_TRUE(f.bar->draggedSpace());
    sendMouse(tab, QEvent::MouseButtonRelease, local + QPointF(20, 0), Qt::NoButton);
    EXPECT_FALSE(f.bar->draggedSpace());
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());  // not selected by the release
    ASSERT_TRUE(f.waitFor([&] { return !f.bar->suppressTapAfterDrag(); }));
    sendMouse(tab, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(tab, QEvent::MouseButtonRelease, local, Qt::NoButton);
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
}

// A busy program reads a quick drag as the press, one move (the X connection
// merged the others) already past the last tab, and the release.
TEST(SpaceTabBar, AQuickDragThatArrivesAsOneMoveStillReorders) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    const QUuid c = f.createSpace("C");
    f.makeBar();
    SpaceTabItem* tab = f.bar->tab(a);
    const QPointF local(30, 10);
    SpaceTabItem* last = f.bar->tab(c);
    const QPointF past = tab->mapFromGlobal(last->mapToGlobal(QPointF(last->width() + 10, local.y())));
    sendMouse(tab, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(tab, QEvent::MouseMove, past, Qt::LeftButton);
    ASSERT_TRUE(f.bar->draggedSpace());
    EXPECT_EQ(f.bar->draggedSpace()->placeholderIndex, 2);
    sendMouse(tab, QEvent::MouseButtonRelease, past, Qt::NoButton);
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({b, c, a}));
    EXPECT_TRUE(f.waitFor([&] { return f.storedIds() == QList<QUuid>({b, c, a}); }));
}

TEST(SpaceTabBar, ASpaceAddedDuringADragShowsWhenItEnds) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    const QPointF start = f.bar->itemFrames().value(a).center();
    f.bar->handleDragChanged(start, start + QPointF(6, 0));
    const QUuid c = f.createSpace("C");
    f.settle();
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({a, b}));  // untouched during the drag
    f.bar->handleDragEnded();
    EXPECT_EQ(f.displayedIds(), QList<QUuid>({a, b, c}));
}

TEST(SpaceTabItem, ADropFilesTheDraggedClipAndRefusesForeignContent) {
    BarFixture f;
    const QUuid space = f.createSpace("Work");
    f.makeBar();
    const QUuid dragged = f.addText("dragged");
    const QUuid stale = f.addText("stale in-app id");
    SpaceTabItem* tab = f.bar->tab(space);
    auto payload = [](const QUuid& id) {
        auto* mime = new QMimeData;
        mime->setData(ClipRecordInternalDrag::recordType(), ClipRecordInternalDrag::payload(id));
        mime->setText("text");
        return std::unique_ptr<QMimeData>(mime);
    };
    QMimeData foreignText;
    foreignText.setText("from another program");

    // The payload wins over an in-app id that names another clip.
    f.appState.setDraggingClipRecordID(stale);
    f.appState.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(tab->handleClipRecordDrop(payload(dragged).get(), true));
    ASSERT_TRUE(f.waitFor([&] { const auto read = f.queries->record(dragged); return read && read->space.has_value(); }));
    EXPECT_EQ(pelutest::storedRecord(*f.queries, dragged).space, space);
    EXPECT_FALSE(pelutest::storedRecord(*f.queries, stale).space.has_value());
    EXPECT_TRUE(f.waitFor([&] { return !f.appState.draggingClipRecordID(); }));  // cleared after filing

    // Foreign text with a fresh in-app id: only a drop from this process may use it.
    f.appState.setDraggingClipRecordID(stale);
    f.appState.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(tab->handleClipRecordDrop(&foreignText, false));
    EXPECT_TRUE(tab->handleClipRecordDrop(&foreignText, true));
    ASSERT_TRUE(f.waitFor([&] { const auto read = f.queries->record(stale); return read && read->space.has_value(); }));

    // An in-app id older than 10 s counts for nothing.
    const QUuid late = f.addText("late");
    f.appState.setDraggingClipRecordID(late);
    f.appState.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc().addMSecs(-10500));
    EXPECT_FALSE(tab->handleClipRecordDrop(&foreignText, true));

    // A payload that is no clip id files nothing.
    QMimeData garbage;
    garbage.setData(ClipRecordInternalDrag::recordType(), "not an id");
    f.appState.setDraggingClipRecordID(std::nullopt);
    EXPECT_FALSE(tab->handleClipRecordDrop(&garbage, true));

    // On History the clip leaves its space; hidden from History, it comes back there.
    const QUuid hidden = f.addText("hidden", true);
    f.spaces.moveRecordToSpace(hidden, space).waitForFinished();
    EXPECT_TRUE(f.bar->historyTab()->handleClipRecordDrop(payload(hidden).get(), true));
    ASSERT_TRUE(f.waitFor([&] { const auto read = f.queries->record(hidden); return read && !read->space.has_value(); }));
    EXPECT_FALSE(pelutest::storedRecord(*f.queries, hidden).isHiddenInHistory());
    f.settle();
}

TEST(SpaceTabBar, NamesGiveWayWhenTheBarIsShortOfRoom) {
    BarFixture f;
    for (int i = 0; i < 8; ++i) f.createSpace(QStringLiteral("A rather long space name %1").arg(i));
    f.makeBar();
    const int natural = f.bar->sizeHint().width();
    f.bar->resize(natural / 2, SpaceTabBar::barHeight);
    f.settle();
    // Every tab, and the new-space button, stays inside the bar.
    const QRect button = f.bar->newSpaceButton()->geometry();
    EXPECT_LE(button.x() + button.width(), f.bar->width());
    for (const ClipSpace& space : f.bar->displayedSpaces()) {
        const QRectF frame = f.bar->itemFrames().value(space.id);
        EXPECT_LE(frame.x() + frame.width(), button.x());
        EXPECT_LT(f.bar->tab(space.id)->nameView()->width(),
                  f.bar->tab(space.id)->nameView()->naturalWidth());  // cut, not dropped
    }
    f.bar->resize(natural, SpaceTabBar::barHeight);
    f.settle();
    for (const ClipSpace& space : f.bar->displayedSpaces()) {
        EXPECT_EQ(f.bar->tab(space.id)->nameView()->width(), f.bar->tab(space.id)->nameView()->naturalWidth());
    }
}

TEST(SpaceTabItem, AnAcceptedDragLightsTheTabButNeverThePreview) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    f.makeBar();
    SpaceTabItem* tab = f.bar->tab(a);
    QMimeData text;
    text.setText("words");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(tab->isDropTargeted());
    EXPECT_NEAR(tab->backgroundColor().alphaF(), 0.06, 0.01);
    f.appState.setSelectedClipSpace(pelutest::elementOrFail(f.bar->displayedSpaces(), 0, QStringLiteral("shown spaces")));  // selected wins over the drop tint
    f.settle();
    EXPECT_NEAR(tab->backgroundColor().alphaF(), 0.12, 0.01);
    QDragLeaveEvent leave;
    QApplication::sendEvent(tab, &leave);
    EXPECT_FALSE(tab->isDropTargeted());

    QMimeData nothingUseful;
    nothingUseful.setData("application/x-unknown", "x");
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &nothingUseful, Qt::LeftButton, Qt::NoModifier);
    other.setAccepted(false);
    QApplication::sendEvent(tab, &other);
    EXPECT_FALSE(tab->isDropTargeted());

    // The floating copy of a reorder drag never lights up and has no fill.
    const QPointF start = f.bar->itemFrames().value(a).center();
    f.bar->handleDragChanged(start, start + QPointF(8, 0));
    ASSERT_TRUE(tab->configuration().isReorderPreview);
    QDragEnterEvent onPreview(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tab, &onPreview);
    EXPECT_FALSE(tab->isDropTargeted());
    EXPECT_EQ(tab->backgroundColor().alpha(), 0);
    f.bar->handleDragEnded();
}

// Counts the layout and painting a widget goes through.
struct LayoutAndPaintCounter : QObject {
    int layouts = 0;
    int geometryChanges = 0;
    QHash<QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            ++layouts;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            ++geometryChanges;
            break;
        case QEvent::Paint:
            ++paints[watched];
            break;
        default:
            break;
        }
        return false;
    }
};

// Typing a search changes no tab but History's highlight, which goes when the
// query starts and comes back when it is emptied: the bar lays nothing out
// for it and paints only History.
TEST(SpaceTabBar, TypingASearchLaysNothingOut) {
    BarFixture f;
    const QUuid a = f.createSpace("Work");
    const QUuid b = f.createSpace("A space with quite a long name");
    f.makeBar();
    f.appState.setSearchQuery("a");
    f.settle();
    ASSERT_FALSE(f.bar->historyTab()->configuration().isSelected);

    LayoutAndPaintCounter counter;
    QWidget* strip = f.bar->findChild<QWidget*>(QStringLiteral("SpaceTabStrip"));
    ASSERT_TRUE(strip);
    const QList<QWidget*> watched = {f.bar.get(), strip, f.bar->historyTab(), f.bar->tab(a), f.bar->tab(b),
                                     f.bar->newSpaceButton()};
    for (QWidget* w : watched) w->installEventFilter(&counter);

    QString query = QStringLiteral("a");
    for (QChar c : QStringLiteral("bcdefghijklmnopqrstuvwxyz")) {
        query += c;
        f.appState.setSearchQuery(query);
        QCoreApplication::processEvents();
    }
    f.settle();
    EXPECT_EQ(counter.layouts, 0);
    EXPECT_EQ(counter.geometryChanges, 0);
    EXPECT_TRUE(counter.paints.isEmpty());

    f.appState.setSearchQuery(QString());  // History is highlighted again
    ASSERT_TRUE(f.waitFor([&] { return counter.paints.value(f.bar->historyTab()) > 0; }));
    f.settle();
    EXPECT_TRUE(f.bar->historyTab()->configuration().isSelected);
    EXPECT_EQ(counter.layouts, 0);
    EXPECT_EQ(counter.geometryChanges, 0);
    EXPECT_EQ(counter.paints.value(f.bar->tab(a)), 0);
    EXPECT_EQ(counter.paints.value(f.bar->tab(b)), 0);
    EXPECT_EQ(counter.paints.value(f.bar->newSpaceButton()), 0);
}

}  // namespace
