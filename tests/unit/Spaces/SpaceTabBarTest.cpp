#include "Services/ClipRecordStorageService.h"
#include "Services/ClipSpaceStorageService.h"
#include "States/AppState.h"
#include "Storage/ClipRecordQueries.h"
#include "Storage/ModelContainer.h"
#include "Utils/ClipRecordInternalDrag.h"
#include "Utils/Notifications.h"
#include "Views/MainWindow/NewSpaceButton.h"
#include "Views/MainWindow/SpaceIconView.h"
#include "Views/MainWindow/SpaceNameView.h"
#include "Views/MainWindow/SpaceStoreAccess.h"
#include "Views/MainWindow/SpaceTabBar.h"
#include "Views/MainWindow/SpaceTabItem.h"
#include "Views/MainWindow/SpaceTabItemContextMenu.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// An in-memory store, the shared state and a spaces bar over them, on screen.
struct BarFixture {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    ClipSpaceStorageService spaces{container};
    std::shared_ptr<ClipRecordQueries> queries = std::make_shared<ClipRecordQueries>(container);
    AppState appState;
    std::unique_ptr<SpaceTabBar> bar;
    ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};

    BarFixture() { SpaceStoreAccess::setForTesting(&spaces, clips.get()); }
    ~BarFixture() {
        bar.reset();
        SpaceStoreAccess::setForTesting(nullptr, nullptr);
    }

    void makeBar() {
        bar = std::make_unique<SpaceTabBar>(&appState, queries);
        bar->resize(900, SpaceTabBar::barHeight);
        bar->show();
        settle();
    }
    // Lets queued store notifications arrive.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    QUuid createSpace(const QString& name) {
        const QUuid id = spaces.createSpace(name, QStringLiteral("⭐"), IconType::emoji).result().value();
        QThread::msleep(2);
        return id;
    }
    QUuid addText(const QString& text, bool hidden = false) {
        return clips->addText(source, text, hidden).result().value();
    }
    QList<QUuid> displayedIds() const {
        QList<QUuid> ids;
        for (const ClipSpace& s : bar->displayedSpaces()) ids.append(s.id);
        return ids;
    }
    QList<double> storedOrders() {
        QList<double> orders;
        for (const ClipSpace& s : queries->spaces()) orders.append(s.sortOrder);
        return orders;
    }
    QList<QUuid> storedIds() {
        QList<QUuid> ids;
        for (const ClipSpace& s : queries->spaces()) ids.append(s.id);
        return ids;
    }
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor([&] { return condition(); }, 5000);
    }
};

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

    f.appState.setSelectedClipSpace(f.bar->displayedSpaces()[1]);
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
    auto send = [&](QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, tab->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(tab, &event);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(QEvent::MouseMove, local + QPointF(2, 0), Qt::LeftButton);  // under 4 points: still a click
    EXPECT_FALSE(f.bar->draggedSpace());
    send(QEvent::MouseMove, local + QPointF(20, 0), Qt::LeftButton);
    EXPECT_TRUE(f.bar->draggedSpace());
    send(QEvent::MouseButtonRelease, local + QPointF(20, 0), Qt::NoButton);
    EXPECT_FALSE(f.bar->draggedSpace());
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());  // not selected by the release
    ASSERT_TRUE(f.waitFor([&] { return !f.bar->suppressTapAfterDrag(); }));
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, local, Qt::NoButton);
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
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
    ASSERT_TRUE(f.waitFor([&] { return f.queries->record(dragged)->space.has_value(); }));
    EXPECT_EQ(f.queries->record(dragged)->space, space);
    EXPECT_FALSE(f.queries->record(stale)->space.has_value());
    EXPECT_TRUE(f.waitFor([&] { return !f.appState.draggingClipRecordID(); }));  // cleared after filing

    // Foreign text with a fresh in-app id: only a drop from this process may use it.
    f.appState.setDraggingClipRecordID(stale);
    f.appState.setDraggingClipRecordStartedAt(QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(tab->handleClipRecordDrop(&foreignText, false));
    EXPECT_TRUE(tab->handleClipRecordDrop(&foreignText, true));
    ASSERT_TRUE(f.waitFor([&] { return f.queries->record(stale)->space.has_value(); }));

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
    ASSERT_TRUE(f.waitFor([&] { return !f.queries->record(hidden)->space.has_value(); }));
    EXPECT_FALSE(f.queries->record(hidden)->isHiddenInHistory());
    f.settle();
}

TEST(SpaceNameView, RenameStoresAChangedNameOnceAndEscapeStoresNothing) {
    struct Case {
        QString typed;
        QList<int> keys;
        int expectedWrites;
    };
    const QList<Case> cases = {
        {"Renamed", {Qt::Key_Return}, 1},
        {"Renamed", {Qt::Key_Return, Qt::Key_Return}, 1},
        {"Renamed", {Qt::Key_Enter}, 1},
        {"Renamed", {Qt::Key_Escape}, 0},
        {"", {Qt::Key_Return}, 0},
        {"Old", {Qt::Key_Return}, 0},
        {"   ", {Qt::Key_Return}, 1},  // stored as typed
    };
    for (const Case& c : cases) {
        SpaceNameView view;
        QList<QString> writes;
        QList<std::optional<QUuid>> editingIds;
        view.storeName = [&](const QUuid&, const QString& name) { writes.append(name); };
        view.setOnEditingIdChanged([&](std::optional<QUuid> id) {
            editingIds.append(id);
            view.setEditing(false);  // the host leaves rename mode
        });
        view.setSpace(ClipSpace(QUuid::createUuid(), "Old", "⭐", IconType::emoji));
        view.setEditing(true);
        EXPECT_EQ(view.field()->text(), QStringLiteral("Old"));
        view.field()->setText(c.typed);
        for (int key : c.keys) QTest::keyClick(view.field(), Qt::Key(key));
        EXPECT_EQ(writes.size(), c.expectedWrites) << c.typed.toStdString() << " keys " << c.keys.size();
        if (c.expectedWrites) {
            EXPECT_EQ(writes.first(), c.typed);
        }
        EXPECT_EQ(editingIds, QList<std::optional<QUuid>>({std::nullopt}));
        EXPECT_FALSE(view.isEditing());
    }
}

TEST(SpaceTabBar, NewSpaceIsSelectedAndRenamedAndARenameShowsEverywhere) {
    BarFixture f;
    f.makeBar();
    f.appState.setSearchQuery("query");
    f.bar->newSpaceButton()->click();
    ASSERT_TRUE(f.waitFor([&] { return f.bar->editingSpaceId().has_value(); }));
    const QUuid id = *f.bar->editingSpaceId();
    EXPECT_EQ(f.appState.selectedClipSpace().id, id);
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());
    ASSERT_TRUE(f.bar->tab(id));
    EXPECT_TRUE(f.bar->tab(id)->nameView()->isEditing());

    SpaceNameView* name = f.bar->tab(id)->nameView();
    name->field()->setText("Recipes");
    QTest::keyClick(name->field(), Qt::Key_Return);
    EXPECT_FALSE(f.bar->editingSpaceId());
    ASSERT_TRUE(f.waitFor([&] { return f.appState.selectedClipSpace().name == QStringLiteral("Recipes"); }));
    EXPECT_EQ(name->displayedName(), QStringLiteral("Recipes"));

    f.spaces.updateSpace(id, std::nullopt, QStringLiteral("🍕"), IconType::emoji).waitForFinished();
    ASSERT_TRUE(f.waitFor([&] { return f.appState.selectedClipSpace().icon == QStringLiteral("🍕"); }));
    EXPECT_EQ(f.bar->displayedSpaces().first().icon, QStringLiteral("🍕"));

    // Hiding the panel ends a rename.
    f.bar->setEditingSpaceId(id);
    Notifications::post(Notifications::MainWindowHidden{});
    EXPECT_FALSE(f.bar->editingSpaceId());
}

TEST(SpaceTabItemContextMenu, DeletingTheSelectedSpaceShowsHistoryAtOnce) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    const ClipSpace spaceA = f.bar->displayedSpaces()[0];
    const ClipSpace spaceB = f.bar->displayedSpaces()[1];

    f.appState.setSelectedClipSpace(spaceA);
    f.appState.setSearchQuery("query");
    SpaceTabItemContextMenu::deleteSpace(spaceB, &f.appState);  // not selected: nothing else changes
    EXPECT_EQ(f.appState.selectedClipSpace().id, a);
    EXPECT_EQ(f.appState.searchQuery(), QStringLiteral("query"));

    SpaceTabItemContextMenu::deleteSpace(spaceA, &f.appState);
    EXPECT_EQ(f.appState.selectedClipSpace().id, historyClipSpaceID());
    EXPECT_TRUE(f.appState.searchQuery().isEmpty());
    ASSERT_TRUE(f.waitFor([&] { return f.displayedIds().isEmpty(); }));
    EXPECT_FALSE(f.bar->tab(b));

    std::unique_ptr<QMenu> history(SpaceTabItemContextMenu::make(historyClipSpace(), &f.appState, {}, {}, nullptr));
    ASSERT_EQ(history->actions().size(), 1);
    EXPECT_EQ(history->actions()[0]->objectName(), QStringLiteral("eraseHistory"));
    std::unique_ptr<QMenu> space(SpaceTabItemContextMenu::make(spaceA, &f.appState, {}, {}, nullptr));
    QStringList names;
    for (QAction* action : space->actions()) {
        if (!action->isSeparator()) names.append(action->objectName());
    }
    EXPECT_EQ(names, QStringList({"rename", "changeEmoji", "delete"}));
}

}  // namespace

namespace {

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

}  // namespace

namespace {

TEST(SpaceTabItem, StartingARenameWhileAnotherTabRenamesEndsThatOneFirst) {
    BarFixture f;
    const QUuid a = f.createSpace("A");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    f.bar->setEditingSpaceId(a);
    EXPECT_TRUE(f.bar->tab(a)->nameView()->isEditing());
    f.bar->tab(b)->onRename();
    EXPECT_FALSE(f.bar->editingSpaceId());  // the other rename ends at once
    EXPECT_FALSE(f.bar->tab(a)->nameView()->isEditing());
    ASSERT_TRUE(f.waitFor([&] { return f.bar->editingSpaceId() == b; }));  // then, 0.1 s later, this one
    EXPECT_TRUE(f.bar->tab(b)->isEditing());
    EXPECT_EQ(f.bar->tab(b)->trailingPadding(), 6);
    EXPECT_EQ(f.bar->tab(a)->trailingPadding(), 8);
}

}  // namespace

#include "Views/MainWindow/VerticalBottomBar.h"

namespace {

TEST(VerticalBottomBar, TheSwitcherShowsTheSelectedSpacesNewNameAtOnce) {
    BarFixture f;
    const QUuid id = f.createSpace("Drafts");
    VerticalBottomBar vertical(&f.appState, f.queries);
    f.appState.setSelectedClipSpace(*f.queries->space(id));
    EXPECT_EQ(vertical.switcherButton()->text(), QStringLiteral("Drafts"));
    f.spaces.updateSpace(id, QStringLiteral("Letters"), std::nullopt, std::nullopt).waitForFinished();
    ASSERT_TRUE(f.waitFor([&] { return vertical.switcherButton()->text() == QStringLiteral("Letters"); }));
    EXPECT_EQ(f.appState.selectedClipSpace().name, QStringLiteral("Letters"));
}

}  // namespace

#include <QDragEnterEvent>

namespace {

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
    f.appState.setSelectedClipSpace(f.bar->displayedSpaces()[0]);  // selected wins over the drop tint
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

}  // namespace

#include <QInputMethodEvent>

namespace {

// Steps of typing into the rename field through an input method.
enum class ImeStep {
    compose,  // "nihao" is being composed
    commit,   // the composition is confirmed as "你好"
    direct,   // "你好" arrives without any composition before it
    ret,      // a Return reaches the field
    turn,     // the event loop turns once
};

TEST(SpaceNameView, AReturnThatConfirmsAnInputMethodCompositionSavesNothing) {
    using S = ImeStep;
    struct Case {
        const char* name;
        QList<ImeStep> steps;
        QStringList expectedWrites;
    };
    const QList<Case> cases = {
        // The Return reaches the field while the text is composed, the input
        // method then confirms it; a second Return in the same turn is the
        // submit of the first.
        {"return while composing", {S::compose, S::ret, S::commit, S::ret}, {}},
        // The input method confirms on Return and then hands the Return on.
        {"return after the commit", {S::compose, S::commit, S::ret}, {}},
        {"a later return saves", {S::compose, S::ret, S::commit, S::turn, S::ret}, {"你好"}},
        {"a later return after the commit saves", {S::compose, S::commit, S::ret, S::turn, S::ret}, {"你好"}},
        {"text without composition", {S::direct, S::ret}, {"你好"}},
    };
    for (const Case& c : cases) {
        SpaceNameView view;
        QStringList writes;
        view.storeName = [&](const QUuid&, const QString& name) { writes.append(name); };
        view.setOnEditingIdChanged([&](std::optional<QUuid>) { view.setEditing(false); });
        view.setSpace(ClipSpace(QUuid::createUuid(), "Old", "⭐", IconType::emoji));
        view.setEditing(true);
        QCoreApplication::processEvents();  // the field takes the focus
        view.field()->clear();
        for (ImeStep step : c.steps) {
            switch (step) {
            case S::compose: {
                QInputMethodEvent composing(QStringLiteral("nihao"), {});
                QApplication::sendEvent(view.field(), &composing);
                break;
            }
            case S::commit:
            case S::direct: {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("你好"));
                QApplication::sendEvent(view.field(), &commit);
                break;
            }
            case S::ret:
                QTest::keyClick(view.field(), Qt::Key_Return);
                break;
            case S::turn:
                QCoreApplication::processEvents();
                break;
            }
        }
        EXPECT_EQ(writes, c.expectedWrites) << c.name;
        EXPECT_EQ(view.isEditing(), c.expectedWrites.isEmpty()) << c.name;
    }
}

}  // namespace

namespace {

TEST(SpaceTabBar, ATabFollowsTheWidthOfTheNameTypedInIt) {
    BarFixture f;
    const QUuid a = f.createSpace("Examples");
    const QUuid b = f.createSpace("B");
    f.makeBar();
    f.bar->setEditingSpaceId(a);
    QLineEdit* field = f.bar->tab(a)->nameView()->field();
    field->setText("z");
    ASSERT_TRUE(f.waitFor([&] { return f.bar->itemFrames().value(a).width() < 70; }));
    const qreal narrow = f.bar->itemFrames().value(a).width();
    field->setText("a much longer name for this space");
    ASSERT_TRUE(f.waitFor([&] { return f.bar->itemFrames().value(a).width() > narrow + 100; }));
    // The next tab moves along.
    const QRectF grown = f.bar->itemFrames().value(a);
    EXPECT_GE(f.bar->itemFrames().value(b).x(), grown.x() + grown.width());
    EXPECT_LE(f.bar->tab(a)->nameView()->field()->width(), SpaceNameView::maximumFieldWidth);
}

}  // namespace

namespace {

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
