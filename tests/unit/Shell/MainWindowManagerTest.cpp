/*
 * Drives MainWindowManager through creation, show, hide, docking, pasting and key handling against
 * a fake workspace and a fake hotkey backend. The fixture hands each test a manager without a
 * window; createIfNeeded() or the first show() builds one. A test then acts on the manager and
 * compares its state, the AppState it was given and two counters fed by notifications. The shared
 * workspace and registry are process-wide, so the fixture puts them in place before the manager is
 * made and clears them once it is gone.
 */
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Views/Shell/MainWindowManager.h"
#include "ShellTestSupport.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Notifications/NotificationCenter.h"
#include "Utils/Notifications/Notifications.h"
#include "support/Reads.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

// Member order matters: members are built from top to bottom and destroyed in reverse, so the
// backend pointer is set before the registry takes it, and the state outlives the manager that is
// given its address.
struct ManagerFixture : ::testing::Test {
    InMemoryWorkspace workspace;
    // The registry owns this object through the unique_ptr made from it below. The raw pointer is
    // for looking in from a test and must not be deleted here.
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    AppState state;
    std::unique_ptr<MainWindowManager> manager;
    int hiddenPosts = 0;
    int nextSpacePosts = 0;
    NotificationObserverToken hiddenToken;
    NotificationObserverToken nextToken;

    void SetUp() override {
        Workspace::setShared(&workspace);
        ShortcutRegistry::setShared(&registry);
        // A dock edge left in the shared settings by another test would change the frames and the
        // slide direction expected here, so it is cleared before and after each test.
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        manager = std::make_unique<MainWindowManager>(nullptr, &state);
        hiddenToken = NotificationCenter::defaultCenter().addObserver<Notifications::MainWindowHidden>(
            nullptr, nullptr, [this](const auto&) { ++hiddenPosts; });
        nextToken = NotificationCenter::defaultCenter().addObserver<Notifications::SelectNextSpace>(
            nullptr, nullptr, [this](const auto&) { ++nextSpacePosts; });
    }

    void TearDown() override {
        // The manager goes first, while the shared registry and workspace still point at live
        // objects. Both are members that die with the fixture, so the shared pointers are cleared
        // before that.
        manager.reset();
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        ShortcutRegistry::setShared(nullptr);
        Workspace::setShared(nullptr);
    }

    // Polls instead of sleeping for a fixed time, so it returns soon after the slide ends. The 30
    // seconds are just the upper limit; false means the slide was still running then.
    bool waitForAnimation() {
        return waitUntil([this] { return !manager->isAnimating(); }, std::chrono::seconds(30));
    }
};

// After a login start the panel does not exist until it is first shown.
TEST_F(ManagerFixture, AHideBeforeThePanelExistsOnlyWarnsAndTheFirstShowBuildsIt) {
    LogCapture log;
    manager->hide(true, true);
    EXPECT_FALSE(manager->isMainWindowVisible());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("主面板未初始化，无法隐藏")));
    EXPECT_EQ(hiddenPosts, 0);
    // The hide must not have built the window by itself, or the show below would not prove that it
    // does.
    ASSERT_EQ(manager->window(), nullptr);

    manager->show(false);
    ASSERT_NE(manager->window(), nullptr);
    EXPECT_TRUE(manager->isMainWindowVisible());
    EXPECT_TRUE(manager->window()->isVisible());
    EXPECT_NE(manager->contentView(), nullptr);
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("主面板未初始化，无法显示")));
}

TEST_F(ManagerFixture, AnimatedShowAndHideSlideTheContentThroughTheDockedEdge) {
    manager->createIfNeeded();
    ASSERT_NE(manager->window(), nullptr);
    EXPECT_FALSE(manager->window()->isVisible());  // created hidden

    manager->show(true);
    EXPECT_TRUE(manager->isMainWindowVisible());
    EXPECT_TRUE(manager->window()->isVisible());
    // The panel counts as visible from the start of the slide, not from its end, so visible and
    // animating hold together here.
    EXPECT_TRUE(manager->isAnimating());
    ASSERT_TRUE(waitForAnimation());
    EXPECT_EQ(manager->contentView()->pos(), QPoint(0, 0));

    manager->hide(true, true);
    // The announcement goes out as the hide begins, before the slide-out is over.
    EXPECT_EQ(hiddenPosts, 1);
    // Still counted as visible during the slide-out.
    EXPECT_TRUE(manager->isMainWindowVisible());
    ASSERT_TRUE(waitForAnimation());
    EXPECT_FALSE(manager->isMainWindowVisible());
    EXPECT_FALSE(manager->window()->isVisible());
    // Bottom edge: the content left downwards, by its full height.
    EXPECT_EQ(manager->contentView()->pos(), QPoint(0, manager->contentContainer()->height()));
}

TEST_F(ManagerFixture, AShowDuringTheSlideOutKeepsThePanelOnScreen) {
    manager->createIfNeeded();
    manager->show(false);
    manager->hide(true, true);
    // Gives the slide-out time to get under way, so that the show meets a hide in progress.
    QTest::qWait(60);
    manager->show(false);
    // Waits past the moment the slide-out would have ended. A completion step left over from the
    // overtaken hide would by then have hidden the window or left the content shifted, which the
    // checks below would catch.
    QTest::qWait(MainWindowManager::hideDurationMs + 100);
    EXPECT_TRUE(manager->isMainWindowVisible());
    EXPECT_TRUE(manager->window()->isVisible());
    EXPECT_EQ(manager->contentView()->pos(), QPoint(0, 0));
}

TEST_F(ManagerFixture, EveryHideClosesThePopoversAndAnnouncesItself) {
    manager->createIfNeeded();
    state.setDetailPopoverClipRecordID(QUuid::createUuid());
    state.setActionsPopoverClipRecordID(QUuid::createUuid());
    manager->hide(false, false);  // already hidden: still announced
    EXPECT_EQ(hiddenPosts, 1);
    // The second argument of hide() decides about the actions popover: false leaves it open, true
    // closes it. The detail popover is closed even with false.
    EXPECT_FALSE(state.detailPopoverClipRecordID());
    EXPECT_TRUE(state.actionsPopoverClipRecordID());
    manager->hide(false, true);
    EXPECT_EQ(hiddenPosts, 2);
    EXPECT_FALSE(state.actionsPopoverClipRecordID());
}

TEST_F(ManagerFixture, TheDockEdgeSettingReframesAVisiblePanelAtOnceAndAHiddenOneAtItsNextShow) {
    manager->createIfNeeded();
    manager->show(false);
    QScreen* screen = manager->window()->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(manager->window()->geometry(), manager->getWindowRect(screen));
    // With no edge stored the panel lies along the bottom and is 360 high; on a side edge it is
    // 272 wide instead. The checks below use these two numbers to tell which frame is applied.
    EXPECT_EQ(manager->window()->height(), 360);

    SettingsStore::shared().setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::left));
    // The change may reach the manager after setValue() has returned, so the test polls
    // panelDockEdge() before it looks at the frame.
    ASSERT_TRUE(waitUntil([this] { return manager->panelDockEdge() == PanelDockEdge::left; }));
    EXPECT_EQ(manager->window()->width(), 272);
    EXPECT_EQ(manager->window()->geometry(),
              MainWindowManager::windowRect(PanelDockEdge::left, screen->geometry(), screen->availableGeometry()));

    manager->hide(false, true);
    SettingsStore::shared().setValue(SettingsKeys::panelDockEdge, PanelDockEdge(PanelDockEdge::top));
    ASSERT_TRUE(waitUntil([this] { return manager->panelDockEdge() == PanelDockEdge::top; }));
    EXPECT_EQ(manager->window()->width(), 272);  // hidden: unchanged for now
    manager->show(false);
    // Back to a height of 360: the show applied the top edge that the hidden window had not yet
    // taken over.
    EXPECT_EQ(manager->window()->height(), 360);
}

// Two records of the frontmost app are kept apart: the manager's, taken at show(), and the
// window's, taken at disableKeyWindowForPaste(). With Editor in front at the show and Terminal in
// front at the paste, the activation goes to Editor.
TEST_F(ManagerFixture, ThePasteTargetIsTheAppFrontmostAtTheLastShowAndIsForgottenAfterAPaste) {
    const RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("org.example.editor"), 42, 7};
    const RunningApplication terminal{QStringLiteral("Terminal"), QStringLiteral("org.example.terminal"), 43, 8};
    manager->focusOnPasteTargetApp();  // no panel yet: nothing happens
    manager->createIfNeeded();
    workspace.setFrontmostApplication(editor);
    manager->show(false);
    EXPECT_EQ(manager->previousActiveAppBeforeShow(), editor);

    workspace.setFrontmostApplication(terminal);
    manager->disableKeyWindowForPaste();
    EXPECT_FALSE(manager->window()->allowsKeyWindow());
    EXPECT_EQ(manager->window()->previousActiveAppBeforePaste(), terminal);
    manager->hideForPaste();
    EXPECT_FALSE(manager->isMainWindowVisible());
    manager->focusOnPasteTargetApp();
    ASSERT_FALSE(workspace.activations().isEmpty());
    EXPECT_EQ(pelutest::lastOrFail(workspace.activations(), QStringLiteral("activations")), editor);
    // Ends the paste: the window may become key again and the remembered target is cleared, so
    // this has to come after focusOnPasteTargetApp().
    manager->restoreKeyWindowAfterPaste();
    EXPECT_TRUE(manager->window()->allowsKeyWindow());
    EXPECT_EQ(manager->previousActiveAppBeforeShow(), std::nullopt);

    // A second paste without a show finds no target.
    const auto activations = workspace.activations().size();
    manager->focusOnPasteTargetApp();
    EXPECT_EQ(workspace.activations().size(), activations);
}

TEST_F(ManagerFixture, DragMonitoringNeedsAPanelOnScreen) {
    manager->createIfNeeded();
    // With the window hidden the request has no effect, so it is made again after the show.
    manager->beginClipRecordDragMonitoring();
    EXPECT_FALSE(manager->isClipRecordDragMonitoring());
    manager->show(false);
    manager->beginClipRecordDragMonitoring();
    EXPECT_TRUE(manager->isClipRecordDragMonitoring());
    // No button is held: the first tick ends it and the panel stays.
    ASSERT_TRUE(waitUntil([this] { return !manager->isClipRecordDragMonitoring(); }));
    EXPECT_TRUE(manager->isMainWindowVisible());
}

TEST_F(ManagerFixture, SpaceShortcutsActOnlyWhileThePanelIsVisibleAndAimedAtIt) {
    manager->createIfNeeded();
    // Both installers run twice to show that repeating them adds nothing: doubled entries would
    // make four menu actions, and a doubled monitor would post twice for one key press.
    manager->installOrUpdateMainMenu();
    manager->installOrUpdateMainMenu();
    manager->installMainWindowShortcutMonitor();
    manager->installMainWindowShortcutMonitor();
    ASSERT_NE(manager->hiddenMenu(), nullptr);
    EXPECT_EQ(manager->hiddenMenu()->actions().size(), 2);
    EXPECT_EQ(manager->hiddenMenu()->actions().first()->objectName(), QStringLiteral("selectPreviousSpaceFromMenu"));

    const auto send = [](QWidget* target) {
        // sendEvent() delivers before it returns and passes the application's event filters,
        // whether or not the target has the focus, so the counter can be read right after it.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
        QApplication::sendEvent(target, &event);
    };
    send(manager->contentView());
    EXPECT_EQ(nextSpacePosts, 0);  // hidden
    manager->show(false);
    send(manager->contentView());
    EXPECT_EQ(nextSpacePosts, 1);

    // Control+Right typed in another window moves its caret instead.
    QWidget preferences;
    preferences.show();
    send(&preferences);
    EXPECT_EQ(nextSpacePosts, 1);

    // A cleared shortcut never matches; Control+Left still does previous.
    registry.setShortcut(ShortcutName::selectNextSpace(), std::nullopt);
    send(manager->contentView());
    EXPECT_EQ(nextSpacePosts, 1);
}

// Previous is moved onto Control+Right, which next already has, so one key press fits both
// commands and matching() has to settle on one.
TEST_F(ManagerFixture, EqualShortcutsMeanNextSpace) {
    registry.setShortcut(ShortcutName::selectPreviousSpace(), KeyCombination(Qt::Key_Right, Qt::ControlModifier));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(MainWindowManager::matching(&event), MainWindowShortcutCommand::nextSpace);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier);
    // The same keys, but released: if releases matched too, one stroke would run the command
    // twice.
    EXPECT_EQ(MainWindowManager::matching(&release), std::nullopt);
}

}  // namespace
