// The cat's window: where it stands, which action it picks, and how it
// follows the main panel and its two settings.
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Views/Cat/CatCompanionActionSelection.h"
#include "Views/Cat/CatCompanionPanel.h"
#include "Views/Cat/CatCompanionWindowManager.h"
#include "Views/Cat/CatCompanionWindowPlacement.h"
#include "Views/Shell/MainWindowManager.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "Views/Cat/CatCompanionView.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

using pelutest::waitUntil;

namespace {

// Before clamping, x is the panel's right edge minus 38 minus the cat's width, and y is the
// panel's top minus the cat's height. For the first case that is 1400 - 70 = 1330 and 511 - 32 =
// 479. Each axis is then kept within the visible frame.
TEST(CatCompanionWindowPlacement, StandsOnThePanelsTopEdgeInsideTheVisibleFrame) {
    const QRect visible(0, 0, 1440, 875);
    const struct {
        const char* name;
        QRect parent;
        QRect visible;
        // When the visible frame is too small, the axes settle differently. Too narrow: x wants
        // -50, the right limit is 10 + 20 - 32 = -2, yet the left edge 10 wins. Too low: y wants
        // 468, the top limit is 100, yet the bottom limit 100 + 20 - 32 = 88 wins.
        QRect expected;
    } cases[] = {
        // 1000 wide, right edge at 1400: 38 in from the right edge, bottom on the panel's top.
        {"bottom dock", QRect(400, 511, 1000, 360), visible, QRect(1330, 479, 32, 32)},
        {"top reaches the visible top", QRect(62, 0, 1316, 360), visible, QRect(1378 - 70, 0, 32, 32)},
        {"right edge near the visible left", QRect(-980, 500, 1000, 360), visible, QRect(0, 468, 32, 32)},
        {"right edge beyond the visible right", QRect(1000, 500, 600, 360), visible, QRect(1408, 468, 32, 32)},
        {"visible frame narrower than the cat", QRect(0, 500, 20, 100), QRect(10, 20, 20, 875),
         QRect(10, 468, 32, 32)},
        {"visible frame lower than the cat", QRect(0, 500, 400, 100), QRect(0, 100, 1440, 20),
         QRect(330, 88, 32, 32)},
    };
    // The cases between clamp one side each: a top of 0 gives y = -32, raised to 0; a right edge
    // at 20 gives x = -50, raised to 0; one at 1600 gives 1530, cut to 1440 - 32 = 1408.
    for (const auto& c : cases) {
        EXPECT_EQ(CatCompanionWindowPlacement::frame(c.parent, c.visible, QSize(32, 32)), c.expected) << c.name;
    }
}

TEST(CatCompanionActionSelection, RandomPicksSkipIdleAndStayOnTheColoursSheet) {
    QList<int> colourRange;
    // Rows 0 and 1 are left out, and the other colours end at row 17. The lists are compared
    // whole, so their ascending order counts too.
    for (int row = 2; row <= 17; ++row) {
        colourRange.append(row);
    }
    QList<int> creamRange = colourRange;
    for (int row = 18; row <= 21; ++row) {
        creamRange.append(row);
    }
    EXPECT_EQ(CatCompanionActionSelection::availableActionIDs(CatCompanionVariant::cream), creamRange);
    for (auto variant : {CatCompanionVariant::orange, CatCompanionVariant::grey, CatCompanionVariant::white}) {
        EXPECT_EQ(CatCompanionActionSelection::availableActionIDs(variant), colourRange);
    }
}

struct CatCompanionManagerTest : ::testing::Test {
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<CatCompanionWindowManager> manager;

    void SetUp() override {
        CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":"));
        // The settings are written before the manager is built, so it starts with the cat switched
        // on and, with no colour stored, in the default orange.
        SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, true);
        SettingsStore::shared().remove(SettingsKeys::catCompanionVariant);
        parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect full = screen->geometry();
        // The panel ends 20 pixels above the screen's lower edge (300 - 280), which leaves the
        // cat's resting place well above the point it slides in from.
        parent->setGeometry(full.x() + 100, full.y() + full.height() - 300, 500, 280);
        manager = std::make_unique<CatCompanionWindowManager>();
    }
    void TearDown() override {
        // The manager goes before the panel it is attached to, and before the settings are
        // removed, so it does not react to their removal.
        manager.reset();
        parent.reset();
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        SettingsStore::shared().remove(SettingsKeys::catCompanionVariant);
    }

    // The expected place comes from the placement function, which has its own test with fixed
    // numbers. Here it only shows that the manager applies it to the current panel and screen.
    QRect target() const {
        return CatCompanionWindowPlacement::frame(parent->geometry(), parent->screen()->availableGeometry(),
                                                  QSize(32, 32));
    }
    // The main window manager's part of a show and of a hide.
    void showPanel(bool animated) {
        // Neither helper picks an action: that is left to the caller, so the cat keeps action 1 in
        // the tests that use them.
        parent->show();
        manager->attach(parent.get());
        manager->refreshVisibility(animated, true);
    }
    void hidePanel(bool animated) {
        // The cat is told to leave while the panel is still up; only then is the panel hidden.
        manager->hideWindow(animated);
        parent->hide();
    }
    bool settled() { return waitUntil([this] { return !manager->isAnimating(); }, std::chrono::seconds(30)); }
    // Visibility alone is not enough: a transition that stopped halfway would leave the opacity
    // below 1 or the window short of its place.
    bool catShown() const {
        CatCompanionPanel* w = manager->window();
        return w && w->isVisible() && w->alpha() == 1.0 && w->contentView() && w->geometry() == target();
    }
    // A hidden cat must also have given up its content view, so that no frame loop is left behind.
    bool catHidden() const {
        CatCompanionPanel* w = manager->window();
        return w && !w->isVisible() && w->alpha() == 0.0 && !w->contentView();
    }
};

// With no window there is nothing to move, so neither call may create one or count a transition:
// the animation ID stays 0.
TEST_F(CatCompanionManagerTest, HidingBeforeTheWindowExistsChangesNothing) {
    manager->hideWindow(true);
    manager->hideWindow(false);
    EXPECT_EQ(manager->window(), nullptr);
    EXPECT_EQ(manager->animationID(), 0u);
}

TEST_F(CatCompanionManagerTest, ShowsOnThePanelAndLeavesWithoutContent) {
    EXPECT_EQ(manager->actionID(), 1);
    manager->attach(parent.get());  // right after the panel is built: created, placed, hidden
    ASSERT_NE(manager->window(), nullptr);
    EXPECT_FALSE(manager->window()->isVisible());
    EXPECT_EQ(manager->window()->geometry(), target());
    EXPECT_FALSE(manager->window()->canBecomeKey());

    showPanel(false);
    EXPECT_TRUE(catShown());
    CatCompanionView* view = manager->window()->contentView();
    EXPECT_EQ(view->variant(), CatCompanionVariant(CatCompanionVariant::orange));
    EXPECT_EQ(view->actionID(), 1);
    EXPECT_TRUE(view->isAnimating());

    hidePanel(false);
    EXPECT_TRUE(catHidden());
}

TEST_F(CatCompanionManagerTest, AnimatedShowSlidesUpFromBelowTheScreen) {
    showPanel(true);
    CatCompanionPanel* w = manager->window();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(manager->isAnimating());
    // The full screen geometry is used, not the available one, so the cat starts and ends beneath
    // space reserved for a taskbar or dock too.
    const QRect screen = parent->screen()->geometry();
    EXPECT_GT(w->geometry().y(), target().y());
    // A range is checked instead of the exact starting point, since the slide may already have
    // taken its first steps.
    EXPECT_LE(w->geometry().y(), screen.y() + screen.height());
    EXPECT_LT(w->alpha(), 1.0);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catShown());

    hidePanel(true);
    EXPECT_TRUE(manager->isAnimating());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catHidden());
    EXPECT_EQ(w->geometry().y(), screen.y() + screen.height());  // left downwards, off the screen
}

// The calls in each pair follow each other without waiting, so the second starts while the first
// is still under way. The end state must be that of the last call: a late finish of the earlier
// hide would otherwise take the content away from a cat that is being shown again.
TEST_F(CatCompanionManagerTest, OnlyTheLatestTransitionFinishes) {
    showPanel(true);
    showPanel(true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catShown());

    hidePanel(true);
    showPanel(true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catShown());

    showPanel(true);
    hidePanel(true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catHidden());
}

TEST_F(CatCompanionManagerTest, FollowsTheSwitchAndTheColour) {
    showPanel(false);
    ASSERT_TRUE(catShown());

    // The manager is not called here; it has to notice the change in the store by itself, which is
    // why each change is followed by a wait.
    SettingsStore::shared().setValue(SettingsKeys::catCompanionVariant, CatCompanionVariant(CatCompanionVariant::grey));
    ASSERT_TRUE(waitUntil([this] { return manager->variant() == CatCompanionVariant::grey; }));
    ASSERT_NE(manager->window()->contentView(), nullptr);
    EXPECT_EQ(manager->window()->contentView()->variant(), CatCompanionVariant(CatCompanionVariant::grey));
    // This is read before settled() processes further events, as the new animation could otherwise
    // have moved past frame 0.
    EXPECT_EQ(manager->window()->contentView()->currentFrameIndex(), 0);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catShown());

    SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, false);
    ASSERT_TRUE(waitUntil([this] { return !manager->showCatCompanion(); }));
    // The flag changes before the cat has slid away, so the transition has to be waited for
    // separately.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catHidden());
    // Off: a show of the panel leaves the cat away.
    hidePanel(false);
    // An animated show is asked for and checked without settling, so even the start of a slide
    // would fail the test.
    showPanel(true);
    EXPECT_TRUE(catHidden());

    // On again while the panel is shown: the cat comes up at once.
    SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, true);
    ASSERT_TRUE(waitUntil([this] { return manager->showCatCompanion(); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(catShown());

    // Switched off while the panel is hidden: nothing to slide, no content left.
    hidePanel(false);
    SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, false);
    // Unlike above, no settling follows: the cat must already be away when the flag changes.
    ASSERT_TRUE(waitUntil([this] { return !manager->showCatCompanion(); }));
    EXPECT_TRUE(catHidden());
}

TEST_F(CatCompanionManagerTest, RandomActionsComeFromTheColoursRangeAndNeverRepeat) {
    const struct {
        CatCompanionVariant variant;
        int last;
    } cases[] = {{CatCompanionVariant::orange, 17}, {CatCompanionVariant::grey, 17},
                 {CatCompanionVariant::white, 17}, {CatCompanionVariant::cream, 21}};
    for (const auto& c : cases) {
        SettingsStore::shared().setValue(SettingsKeys::catCompanionVariant, c.variant);
        ASSERT_TRUE(waitUntil([&] { return manager->variant() == c.variant; }));
        QSet<int> seen;
        // The comparison starts with the action in hand, so the first pick after a colour change
        // may not repeat the last one of the previous colour either.
        int previous = manager->actionID();
        for (int i = 0; i < 400; ++i) {
            manager->selectRandomAction();
            const int picked = manager->actionID();
            EXPECT_NE(picked, previous);
            EXPECT_GE(picked, 2);
            EXPECT_LE(picked, c.last);
            seen.insert(picked);
            previous = picked;
        }
        // Rows 2 to `last` are last - 1 actions: 16 for 17 and 20 for 21. If the picks are spread
        // evenly, 400 of them leave one out so rarely that the check is stable.
        EXPECT_EQ(seen.size(), c.last - 1) << qPrintable(c.variant.rawValue());
    }
}

// With the main window manager: a fresh action for each appearance, the same
// one while the panel stays up.
struct CatWithMainWindowTest : ::testing::Test {
    InMemoryWorkspace workspace;
    // The registry takes ownership of this object through the unique_ptr, so it must not be
    // deleted here. It has to be declared before `registry`, because members are initialised in
    // that order.
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    AppState state;
    std::unique_ptr<CatCompanionWindowManager> cat;
    std::unique_ptr<MainWindowManager> main;

    void SetUp() override {
        Workspace::setShared(&workspace);
        ShortcutRegistry::setShared(&registry);
        CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":"));
        SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, true);
        cat = std::make_unique<CatCompanionWindowManager>();
        main = std::make_unique<MainWindowManager>(nullptr, &state);
        main->catCompanionWindowManager = cat.get();
    }
    void TearDown() override {
        // The main window manager holds a plain pointer to the cat's manager and goes first. The
        // shared pointers are cleared last, before the fixture's own workspace and registry are
        // destroyed.
        main.reset();
        cat.reset();
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        ShortcutRegistry::setShared(nullptr);
        Workspace::setShared(nullptr);
    }
};

TEST_F(CatWithMainWindowTest, EachAppearanceBringsANewActionAndARepeatedShowKeepsIt) {
    main->createIfNeeded();
    ASSERT_NE(cat->window(), nullptr);
    // Creating the panel already attaches the cat's window, before the first show.
    EXPECT_EQ(cat->parentWindow(), main->window());

    main->show(false);
    const int first = cat->actionID();
    // Action 1 is what the manager starts with and is never picked at random, so any other value
    // proves that the show made a pick.
    EXPECT_NE(first, 1);
    CatCompanionView* view = cat->window()->contentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->actionID(), first);
    EXPECT_TRUE(cat->window()->isVisible());
    const QRect panel = main->window()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so one is added to reach the edge that
    // touches the panel.
    EXPECT_EQ(cat->window()->geometry().bottom() + 1, panel.top());
    EXPECT_EQ(cat->window()->geometry().x(), panel.x() + panel.width() - 38 - 32);

    // A single-frame action never advances and would make the wait time out. For longer ones,
    // waiting for frame 1 lets the check after the second show detect a restart.
    if (view->frames().size() > 1) {
        ASSERT_TRUE(waitUntil([&] { return view->currentFrameIndex() >= 1; }));
    }
    const int index = view->currentFrameIndex();
    main->show(false);  // already visible
    EXPECT_EQ(cat->actionID(), first);
    EXPECT_EQ(cat->window()->contentView(), view);
    EXPECT_GE(view->currentFrameIndex(), index);

    main->hide(false, true);
    EXPECT_FALSE(cat->window()->isVisible());
    EXPECT_EQ(cat->window()->contentView(), nullptr);
    main->show(false);
    // This does not depend on luck: a random pick never returns the action that was in use before.
    EXPECT_NE(cat->actionID(), first);
    EXPECT_TRUE(cat->window()->isVisible());
}

TEST_F(CatWithMainWindowTest, ARedockedPanelTakesTheCatAlong) {
    main->createIfNeeded();
    main->show(false);
    const QRect before = cat->window()->geometry();
    SettingsStore::shared().setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::right));
    ASSERT_TRUE(waitUntil([this] { return main->panelDockEdge() == PanelDockEdge::right; }));
    // The panel's geometry is read again after the change, and the cat is expected on the top edge
    // of the moved panel.
    const QRect panel = main->window()->geometry();
    const QRect expected = CatCompanionWindowPlacement::frame(panel, main->window()->screen()->availableGeometry(),
                                                              QSize(32, 32));
    EXPECT_EQ(cat->window()->geometry(), expected);
    // Without this, the test would also pass if the panel had stayed where it was.
    EXPECT_NE(cat->window()->geometry(), before);
    // TearDown does not touch the dock edge, so it is put back here, and the wait lets the panel
    // return to the bottom before the managers are destroyed.
    SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
    ASSERT_TRUE(waitUntil([this] { return main->panelDockEdge() == PanelDockEdge::bottom; }));
}

}  // namespace
