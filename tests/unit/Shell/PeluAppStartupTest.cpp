/*
 * Runs the whole application object inside the test process and checks how its parts work
 * together, from start-up and shutdown order to the tray menu, the extra windows and the taskbar
 * decision. A test calls start(), which builds the application and its services, and then
 * applicationDidFinishLaunching() where it needs the launched state. The services are reached
 * through Services::shared(), and results are read from their state, from the windows Qt lists and
 * from the captured log. Settings and language are process-wide, so a test that changes them puts
 * them back.
 */
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "PeluAppFixture.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Services/ColorSamplerService.h"
#include "Views/Shell/TaskbarVisibilityService.h"
#include "Views/Shell/MainWindowClickOutsideMonitor.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Services/Paste/PasteService.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/WindowPresenter.h"
#include "ShellTestSupport.h"
#include "States/AppState.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/PreferencesWindow.h"
#include "Views/Statistics/UsageWindow.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

// The base fixture installs the fake login item and the shortcut registry in SetUp(), before a
// test can call start(), so the application built here finds those in place.
struct AppFixture : PeluAppFixture {
    void start() {
        // This constructs the application but does not launch it, so a test can look at the state
        // in between or prepare the launch.
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    }

    // The lines must appear in this order.
    void expectOrder(const QStringList& texts) {
        // Starting at -1 lets the first text sit at index 0. The comparison is strict, so two
        // texts found in the same line fail as well.
        int previous = -1;
        for (const QString& text : texts) {
            const int at = log.indexOf(text);
            EXPECT_GT(at, previous) << text.toStdString();
            previous = at;
        }
    }
};

TEST_F(AppFixture, StartUpBuildsTheContainerBeforeLaunchingAndStartsServicesInOrder) {
    start();
    ASSERT_EQ(Services::shared(), app->services());
    EXPECT_EQ(Services::shared()->appState, app->appState());
    // The global shortcuts answer before launching has finished.
    EXPECT_TRUE(backend->grabbed.contains(*registry.shortcut(ShortcutName::activateApp())));
    EXPECT_EQ(Services::shared()->mainWindowClickOutsideMonitor->mainWindowManager, &manager());
    // The manager refers to the statistics storage weakly; not being expired shows that another
    // part of the application still owns it.
    EXPECT_FALSE(manager().usageStatsStorageService.expired());

    // The login item does not claim this start, so launching shows the panel; the login test below
    // covers the other case.
    app->appLifecycle()->applicationDidFinishLaunching();
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_TRUE(Services::shared()->taskbarVisibilityService->isStarted());
    EXPECT_TRUE(Services::shared()->mainWindowClickOutsideMonitor->isLocalMonitorInstalled());
    // The texts are matched against the log as the services write it, so rewording one of these
    // messages breaks this test. An entry may be just a part of its line.
    expectOrder({QStringLiteral("🔧 初始化服务容器"), QStringLiteral("🧹 All keyboard shortcut handlers removed"),
                 QStringLiteral("✅ 服务容器初始化完成"), QStringLiteral("Pelu Application Support Directory"),
                 QStringLiteral("🚀 Pelu 应用已启动"), QStringLiteral("🪟 主面板已创建/更新"),
                 QStringLiteral("👁️ 已显示主面板"), QStringLiteral("📌 菜单栏图标已安装"),
                 QStringLiteral("🧭 Dock 图标可见性监听已启动"), QStringLiteral("🖱️ Installed local click monitor")});

    // Marks where the shutdown lines begin. Start-up has already logged the removal of the
    // shortcut handlers once, so the order of the stop has to be read from the lines after this
    // point.
    const int stopAt = int(log.lines().size());
    // TearDown() makes this call again because app is still set, so ending the application twice
    // has to be tolerated.
    app->appLifecycle()->applicationWillTerminate();
    EXPECT_TRUE(backend->grabbed.isEmpty());
    EXPECT_FALSE(Services::shared()->mainWindowClickOutsideMonitor->isLocalMonitorInstalled());
    EXPECT_FALSE(Services::shared()->taskbarVisibilityService->isStarted());
    EXPECT_GT(log.indexOf(QStringLiteral("🧹 All keyboard shortcut handlers removed")), -1);
    const QList<LogCapture::Line> lines = log.lines().mid(stopAt);
    QStringList stopOrder;
    // Reduces each shutdown line to the marker it contains and drops the others, so unrelated
    // messages in between do not disturb the comparison.
    for (const auto& line : lines) {
        for (const QString& marker : {QStringLiteral("🛑 停止"), QStringLiteral("All keyboard shortcut"),
                                      QStringLiteral("Removed local click monitor"), QStringLiteral("Dock 图标可见性监听已停止")}) {
            if (line.message.contains(marker)) {
                stopOrder << marker;
            }
        }
    }
    // Comparing the whole list asks for each marker exactly once and in this order: a step that is
    // skipped, repeated or swapped fails.
    EXPECT_EQ(stopOrder, (QStringList{QStringLiteral("🛑 停止"), QStringLiteral("All keyboard shortcut"),
                                      QStringLiteral("Removed local click monitor"),
                                      QStringLiteral("Dock 图标可见性监听已停止")}));
}

TEST_F(AppFixture, ALaunchAtLoginLeavesThePanelHiddenUntilAReopen) {
    // Set before start(), so the application finds the answer whenever it asks for it.
    loginItem.fromLoginItem = true;
    start();
    app->appLifecycle()->applicationDidFinishLaunching();
    EXPECT_EQ(manager().window(), nullptr);  // built at the first show
    EXPECT_FALSE(manager().isMainWindowVisible());
    // The tray item and the click monitor do not wait for the panel: both are in place although no
    // window has been built.
    EXPECT_TRUE(log.contains(QStringLiteral("📌 菜单栏图标已安装")));
    EXPECT_TRUE(Services::shared()->mainWindowClickOutsideMonitor->isLocalMonitorInstalled());

    // A reopen builds the missing panel and shows it. A second one leaves a visible panel up, so
    // unlike the activate shortcut it is no toggle.
    EXPECT_FALSE(app->appLifecycle()->applicationShouldHandleReopen());
    ASSERT_NE(manager().window(), nullptr);
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_FALSE(manager().isAnimating());  // shown without animation
    EXPECT_FALSE(app->appLifecycle()->applicationShouldHandleReopen());  // again while visible
    EXPECT_TRUE(manager().isMainWindowVisible());
}

TEST_F(AppFixture, TheActivateShortcutTogglesThePanelWithAnimation) {
    start();
    app->appLifecycle()->applicationDidFinishLaunching();
    // Launching has shown the panel. Putting it away without a slide makes sure that the animation
    // seen below belongs to the key press.
    manager().hide(false, true);
    const KeyCombination activate = *registry.shortcut(ShortcutName::activateApp());
    ASSERT_TRUE(backend->press(activate));
    // The toggle may reach the manager after press() has returned, hence the wait.
    ASSERT_TRUE(waitUntil([this] { return manager().isMainWindowVisible(); }));
    EXPECT_TRUE(manager().isAnimating());
    // Stands for an open popover, so that the hide by shortcut can be seen to close it along with
    // the panel.
    Services::shared()->appState->setActionsPopoverClipRecordID(QUuid::createUuid());
    // This press may come while the panel is still sliding in and has to hide it all the same. The
    // panel counts as visible until the slide-out is over, so the wait below spans the whole
    // slide.
    ASSERT_TRUE(backend->press(activate));
    ASSERT_TRUE(waitUntil([this] { return !manager().isMainWindowVisible(); }));
    EXPECT_FALSE(Services::shared()->appState->actionsPopoverClipRecordID());
}

TEST_F(AppFixture, TrayClicksShowThePanelAndNeverHideIt) {
    start();
    app->appLifecycle()->applicationDidFinishLaunching();
    TrayService& menuBar = *Services::shared()->trayService;
    manager().hide(false, true);
    menuBar.trayItemClicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    EXPECT_TRUE(manager().isMainWindowVisible());
    // The same click on a panel that is already up: it must not work as a toggle.
    menuBar.trayItemClicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    EXPECT_TRUE(manager().isMainWindowVisible());

    // Where the tray host draws the item, the press on it reaches us first as a
    // click outside the panel and the item's activation arrives during the slide-out.
    ASSERT_TRUE(waitUntil([this] { return !manager().isAnimating(); }));
    manager().hide(true, true);
    // Makes sure that the click below falls into the slide-out. The panel still counts as visible
    // then, so a click handler that looked at isMainWindowVisible() alone would do nothing and let
    // the panel disappear.
    ASSERT_TRUE(manager().isSlidingOut());
    menuBar.trayItemClicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    // The checks wait until nothing moves any more, because a slide-out that went on regardless
    // would hide the window at its end.
    ASSERT_TRUE(waitUntil([this] { return !manager().isAnimating(); }));
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_TRUE(manager().window()->isVisible());

    // A plain click with Control held and a context activation both open the menu. It is closed in
    // between, so the second activation has to open it anew.
    menuBar.trayItemClicked(QSystemTrayIcon::Trigger, Qt::ControlModifier);
    ASSERT_NE(menuBar.openMenu(), nullptr);
    menuBar.openMenu()->close();
    menuBar.trayItemClicked(QSystemTrayIcon::Context, Qt::NoModifier);
    ASSERT_NE(menuBar.openMenu(), nullptr);
    menuBar.openMenu()->close();
}

TEST_F(AppFixture, TheMenuHasTwelveEntriesNamedAfterTheProductInEveryLanguage) {
    start();
    TrayService& menuBar = *Services::shared()->trayService;
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("zh")}) {
        L10n::shared().setLanguage(language);
        // The caller owns the menu, so each round deletes its own. It is built after setLanguage()
        // so that its texts are in that language.
        std::unique_ptr<QMenu> menu(menuBar.buildMenu());
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 12);
        // The twelve include three separators, which leave groups of 2, 2, 4 and 1 commands.
        // Adding or moving an entry shifts these indexes and the ones below.
        for (int separator : {2, 5, 10}) {
            EXPECT_TRUE(items[separator]->isSeparator());
        }
        for (int named : {0, 9, 11}) {
            EXPECT_TRUE(items[named]->text().contains(QStringLiteral("Pelu"))) << items[named]->text().toStdString();
            // A placeholder still in the text would mean that the product name was not put into
            // the translated string.
            EXPECT_FALSE(items[named]->text().contains(QStringLiteral("%@")));
        }
        // The entries show what the registry currently holds, so the expected key sequences are
        // read from there instead of being written out.
        EXPECT_EQ(items[0]->shortcut(), registry.shortcut(ShortcutName::activateApp())->toKeySequence());
        EXPECT_EQ(items[1]->shortcut(), registry.shortcut(ShortcutName::pickColorFromScreen())->toKeySequence());
    }
    L10n::shared().setLanguage(QStringLiteral("en"));
    std::unique_ptr<QMenu> menu(menuBar.buildMenu());
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Open Pelu"));
    EXPECT_EQ(menu->actions()[11]->text(), QStringLiteral("Quit Pelu"));
    L10n::shared().setLanguage(QStringLiteral("system"));
}

TEST_F(AppFixture, PreferencesAndStatisticsOpenOnceAndTheAboutCommandPicksItsPane) {
    start();
    TrayService& menuBar = *Services::shared()->trayService;
    menuBar.openPreferences();
    // The second call has to bring back the window that is already open; the count below checks
    // that no other was made.
    menuBar.openPreferences();
    QWidget* preferences = WindowPresenter::findWindow(QStringLiteral("preferences"));
    ASSERT_NE(preferences, nullptr);
    EXPECT_NE(qobject_cast<PreferencesWindow*>(preferences), nullptr);
    // The window is titled with its selected pane.
    EXPECT_EQ(preferences->windowTitle(), L10n::shared().text(QStringLiteral("prefs.general")));
    int count = 0;
    // topLevelWidgets() lists hidden windows too, so a second window that was made but not shown
    // would also be counted.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        count += w->objectName() == QLatin1String("preferences") ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
    // The about command chooses its pane through AppState, so the selected tab is read there and
    // not from the window.
    menuBar.showAbout();
    EXPECT_EQ(Services::shared()->appState->selectedPreferenceTab(), PreferenceTab::about);

    menuBar.openStatistics();
    QWidget* statistics = WindowPresenter::findWindow(QStringLiteral("statistics"));
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(waitUntil([&] { return statistics->isVisible(); }));
    auto* usage = qobject_cast<UsageWindow*>(statistics);
    ASSERT_NE(usage, nullptr);
    // Opening loads the summary of the running store.
    ASSERT_TRUE(waitUntil([&] { return usage->state() == UsageWindow::State::statistics; }));
    // Closed here so that tests which look windows up by name or count the visible ones do not
    // meet them.
    statistics->close();
    preferences->close();
}

TEST_F(AppFixture, ClosingTheLastWindowLeavesTheApplicationRunning) {
    start();
    // Inside the event loop, Qt asks the application to quit by posting it a
    // Quit event as the last window closes, unless the application says no.
    struct QuitWatch : QObject {
        bool asked = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Quit) {
                asked = true;
                return true;  // the test's own loop ends on its own terms
            }
            return false;
        }
    } watch;
    // Installed on the application object, the filter sees events before their receivers do, so it
    // can both record the Quit and swallow it. If it let the event pass, the loop could end before
    // the checks in the timers had run.
    qApp->installEventFilter(&watch);
    bool closed = false;
    // A zero timer fires once exec() below is running, which is the situation the test is about.
    // The nested timer gives the new window another pass of the loop to appear before it is
    // closed.
    QTimer::singleShot(0, qApp, [&] {
        Services::shared()->trayService->openPreferences();
        QTimer::singleShot(0, qApp, [&] {
            QWidget* preferences = WindowPresenter::findWindow(QStringLiteral("preferences"));
            int visible = 0;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                // Restricting the count to the type Qt::Window leaves out tool windows and popups,
                // which are top-level widgets as well.
                visible += window->isVisible() && window->windowType() == Qt::Window ? 1 : 0;
            }
            // The preferences are the one window up, so closing them closes the last.
            closed = preferences && preferences->isVisible() && visible == 1 && preferences->close();
            // Posted after anything the close posted.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
    });
    QCoreApplication::exec();
    qApp->removeEventFilter(&watch);
    // Checked first because a run in which no window was closed would also see no Quit, and the
    // next line would pass without proving anything.
    ASSERT_TRUE(closed);
    EXPECT_FALSE(watch.asked);
}

TEST_F(AppFixture, TheTrayItemFollowsTheSetting) {
    // Stored before the launch, so the item must not be made in the first place; the changes
    // further down test a running application.
    SettingsStore::shared().setValue(SettingsKeys::showInMenuBar, false);
    start();
    app->appLifecycle()->applicationDidFinishLaunching();
    TrayService& menuBar = *Services::shared()->trayService;
    EXPECT_EQ(menuBar.trayItem(), nullptr);
    SettingsStore::shared().setValue(SettingsKeys::showInMenuBar, true);
    ASSERT_TRUE(waitUntil([&] { return menuBar.trayItem() != nullptr; }));
    // Three quick off-and-on pairs that end on. However the changes are taken in, one at a time or
    // together, a single item has to remain.
    for (int i = 0; i < 3; ++i) {
        SettingsStore::shared().setValue(SettingsKeys::showInMenuBar, false);
        SettingsStore::shared().setValue(SettingsKeys::showInMenuBar, true);
    }
    ASSERT_TRUE(waitUntil([&] { return menuBar.trayItem() != nullptr; }));
    // An icon given to deleteLater() stays a child of its parent until its DeferredDelete event is
    // handled. Delivering those events now keeps icons on their way out from being counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuBar.findChildren<QSystemTrayIcon*>().size(), 1);
    SettingsStore::shared().remove(SettingsKeys::showInMenuBar);
}

// The taskbar decision is state and a log line: the only things it drives.
TEST_F(AppFixture, TheTaskbarDecisionFollowsOrdinaryWindowsOnlyAndIsLogged) {
    const QString shown = QStringLiteral("🧭 Dock 图标已显示");
    const QString hidden = QStringLiteral("🧭 Dock 图标已隐藏");
    start();
    app->appLifecycle()->applicationDidFinishLaunching();
    TaskbarVisibilityService& taskbar = *Services::shared()->taskbarVisibilityService;
    // The panel is up at this point and must not count as an ordinary window, or the first check
    // of the decision below would fail.
    ASSERT_TRUE(manager().window()->isVisible());
    // Floating windows outside the window manager, like popovers, do not count either.
    QWidget floating(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    floating.setObjectName(QStringLiteral("FloatingStandIn"));
    floating.show();
    EXPECT_FALSE(taskbar.hasOpenNonFloatingWindow());

    // The first ordinary window turns the decision to regular; the statistics window opened after
    // it finds that already done and must not log it again.
    Services::shared()->trayService->openPreferences();
    ASSERT_TRUE(waitUntil([&] { return taskbar.isRegular(); }));
    EXPECT_EQ(log.count(shown), 1);
    Services::shared()->trayService->openStatistics();
    ASSERT_TRUE(waitUntil([&] {
        QWidget* statistics = WindowPresenter::findWindow(QStringLiteral("statistics"));
        return statistics && statistics->isVisible();
    }));
    // Closes the older of the two windows first: the decision depends on whether an ordinary
    // window is left, not on which one caused it.
    WindowPresenter::findWindow(QStringLiteral("preferences"))->close();
    EXPECT_TRUE(taskbar.hasOpenNonFloatingWindow());  // the statistics are still open
    WindowPresenter::findWindow(QStringLiteral("statistics"))->close();
    ASSERT_TRUE(waitUntil([&] { return !taskbar.isRegular(); }));
    // Each change logged once: refreshes that find the decision right log nothing.
    EXPECT_EQ(log.count(shown), 1);
    // Two windows were opened and two closed, yet one line of each kind is expected, since the
    // decision changed once in each direction.
    EXPECT_EQ(log.count(hidden), 1);
}

}  // namespace
