// The shell on a real X server: the panel's frames on a 1440x900 screen, the
// global hot key, presses outside the panel, the tray item, and the pelu
// program's start-up, single instance and stop.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Notifications/NotificationCenter.h"
#include "Utils/Notifications/Notifications.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Shell/TrayItemPointer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>

using pelutest::waitUntil;

namespace {

using pelutest::xdotool;

// Counts the mouse-button releases a window receives: once the release of a
// click is in, every event the click caused before it has been handled.
struct ReleaseCounter : QObject {
    int releases = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            ++releases;
        }
        return false;
    }
};

// The window that has the keyboard focus, asked of the X server on Qt's
// connection: every request made on it before has taken effect.
xcb_window_t inputFocus() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

// The client windows the window manager lists.
QList<xcb_window_t> managedWindows() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 16, "_NET_CLIENT_LIST"), nullptr);
    QList<xcb_window_t> windows;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                windows.append(ids[i]);
            }
        }
        std::free(reply);
    }
    std::free(atom);
    return windows;
}

struct ShellX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    std::unique_ptr<PeluApp> app;

    // Starts openbox and waits until it has finished starting.
    void startWindowManager() {
        ASSERT_TRUE(pelutest::startOpenbox(windowManager));
        X11Workspace workspace;
        ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(30)));
    }

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        LoginItem::setShared(nullptr);
    }
    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    // Starts a tray host along the top edge, its items at the right end, and
    // waits until the tray is there.
    static void startTray(pelutest::BackgroundProgram& tray) {
        ASSERT_TRUE(tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                          QStringLiteral("--align"), QStringLiteral("right"),
                                                          QStringLiteral("--widthtype"), QStringLiteral("request")}));
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(30)));
    }
    // Where our tray item is once its place holds still (the tray host
    // resizes and moves its bar as it takes the item in); empty when it never
    // does.
    static QRect settledTrayItem(TrayService& menuBar) {
        QRect item;
        QRect previous;
        const bool still = waitUntil([&] {
            previous = item;
            item = TrayItemGeometry::of(menuBar.trayItem());
            waitUntil([] { return false; }, std::chrono::milliseconds(100));
            return !item.isEmpty() && item == previous;
        });
        return still ? item : QRect();
    }
    MainWindowManager& manager() { return *Services::shared()->mainWindowManager; }
    bool panelMapped() { return manager().window() && manager().window()->isVisible(); }
};

TEST_F(ShellX11, PanelFramesPerDockEdgeAndWhenTheSettingChanges) {
    launch();
    ASSERT_TRUE(waitUntil([this] { return panelMapped(); }));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 1440, 900));
    // No bars on the bare server: the visible frame is the whole screen.
    EXPECT_EQ(manager().window()->geometry(), QRect(62, 536, 1316, 360));
    EXPECT_EQ(MainWindowManager::getHorizontalCardCount(), 5);

    const struct {
        PanelDockEdge edge;
        QRect frame;
    } cases[] = {
        {PanelDockEdge::left, QRect(4, 30, 272, 866)},
        {PanelDockEdge::right, QRect(1164, 30, 272, 866)},
        {PanelDockEdge::top, QRect(62, 4, 1316, 360)},
        {PanelDockEdge::bottom, QRect(62, 536, 1316, 360)},
    };
    for (const auto& c : cases) {
        SettingsStore::shared().setValue(SettingsKeys::panelDockEdge, c.edge);
        EXPECT_TRUE(waitUntil([&] { return manager().window()->geometry() == c.frame; }))
            << c.edge.rawValue().toStdString();
    }
}

TEST_F(ShellX11, TheGlobalHotKeyShowsAndHidesThePanel) {
    launch();
    ASSERT_TRUE(waitUntil([this] { return panelMapped(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    ASSERT_TRUE(waitUntil([this] { return !manager().isMainWindowVisible(); }));
    EXPECT_FALSE(manager().window()->isVisible());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    ASSERT_TRUE(waitUntil([this] { return panelMapped() && manager().isMainWindowVisible(); }));
}

TEST_F(ShellX11, APressOutsideThePanelHidesItAndOneInsideDoesNot) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    launch();
    ASSERT_TRUE(waitUntil([this] { return panelMapped(); }));
    ReleaseCounter counter;
    manager().window()->windowHandle()->installEventFilter(&counter);
    const QPoint inside = manager().window()->geometry().center();
    const auto clickInside = [&] {
        const int before = counter.releases;
        return xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
                        QStringLiteral("click"), QStringLiteral("1")}) &&
               waitUntil([&] { return counter.releases > before; }, std::chrono::seconds(30));
    };
    ASSERT_TRUE(clickInside());
    EXPECT_TRUE(manager().isMainWindowVisible());

    // The wheel is not a press; the click inside after it is the barrier.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("100"),
                         QStringLiteral("click"), QStringLiteral("4")}));
    ASSERT_TRUE(clickInside());
    EXPECT_TRUE(manager().isMainWindowVisible());

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("100"),
                         QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitUntil([this] { return !manager().isMainWindowVisible(); }, std::chrono::seconds(30)));
    manager().window()->windowHandle()->removeEventFilter(&counter);
}

TEST_F(ShellX11, TrayClicksShowThePanelAndOpenTheMenu) {
    pelutest::BackgroundProgram tray;
    ASSERT_NO_FATAL_FAILURE(startTray(tray));
    loginItem.fromLoginItem = true;  // start hidden
    launch();
    TrayService& menuBar = *Services::shared()->trayService;
    ASSERT_NE(menuBar.trayItem(), nullptr);
    const QRect item = settledTrayItem(menuBar);
    ASSERT_FALSE(item.isEmpty());
    // The launch hint sits under the item at the right end of the bar.
    ASSERT_TRUE(waitUntil([&] { return menuBar.startupPopoverWindow() != nullptr; }));
    const QRect hint = menuBar.startupPopoverWindow()->geometry();
    EXPECT_LE(hint.x() + hint.width(), 1440 - 8);
    EXPECT_GT(hint.y(), item.y());

    EXPECT_FALSE(manager().isMainWindowVisible());
    ASSERT_TRUE(shelltest::pointAtTrayItem(menuBar.trayItem()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([this] { return manager().isMainWindowVisible(); }));

    ASSERT_TRUE(shelltest::pointAtTrayItem(menuBar.trayItem()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitUntil([&] { return menuBar.openMenu() && menuBar.openMenu()->isVisible(); }));
    const QList<QAction*> entries = menuBar.openMenu()->actions();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Open Pelu"));
    // The menu names the keys as the keyboard does: Super, not Meta.
    EXPECT_EQ(entries[0]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Super+Shift+V"));
    EXPECT_EQ(entries[1]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Super+Alt+P"));
    EXPECT_EQ(entries[0]->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Meta+Shift+V"));
    menuBar.openMenu()->close();
    EXPECT_TRUE(manager().isMainWindowVisible());  // a tray click never hides it
}

// A click on our own tray item is not a click outside the panel: with the
// panel shown, neither button takes it away, and the right one opens the menu.
TEST_F(ShellX11, TrayClicksWhileThePanelIsShownKeepIt) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    pelutest::BackgroundProgram tray;
    ASSERT_NO_FATAL_FAILURE(startTray(tray));
    launch();
    ASSERT_TRUE(waitUntil([this] { return panelMapped(); }));
    TrayService& menuBar = *Services::shared()->trayService;
    ASSERT_NE(menuBar.trayItem(), nullptr);
    const QRect item = settledTrayItem(menuBar);
    ASSERT_FALSE(item.isEmpty());
    int hides = 0;
    const NotificationObserverToken hidden = NotificationCenter::defaultCenter().addObserver<Notifications::MainWindowHidden>(
        nullptr, nullptr, [&](const Notifications::MainWindowHidden&) { ++hides; });
    // Each click's press has been handled once the item's activation is in.
    QList<QSystemTrayIcon::ActivationReason> activations;
    QObject::connect(menuBar.trayItem(), &QSystemTrayIcon::activated, menuBar.trayItem(),
                     [&](QSystemTrayIcon::ActivationReason reason) { activations.append(reason); });
    ASSERT_TRUE(shelltest::pointAtTrayItem(menuBar.trayItem()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(hides, 0);
    EXPECT_FALSE(manager().isAnimating());
    EXPECT_TRUE(manager().isMainWindowVisible());

    ASSERT_TRUE(shelltest::pointAtTrayItem(menuBar.trayItem()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 2; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return menuBar.openMenu() && menuBar.openMenu()->isVisible(); }));
    // No slide-out started: the panel stays, and with it the menu.
    EXPECT_EQ(hides, 0);
    EXPECT_FALSE(manager().isAnimating());
    EXPECT_TRUE(manager().isMainWindowVisible());
    EXPECT_TRUE(panelMapped());
    menuBar.openMenu()->close();
    EXPECT_TRUE(manager().isMainWindowVisible());
}

// The pelu program itself.
struct PeluProgram : ::testing::Test {
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelu");

    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(program)) << "pelu is not built beside the tests: " << qPrintable(program);
    }

    static bool waitForOutput(QProcess& process, QByteArray& output, const QByteArray& text) {
        return waitUntil(
            [&] {
                output += process.readAll();
                return output.contains(text);
            },
            std::chrono::seconds(60));
    }
};

TEST_F(PeluProgram, StartsInOrderIsAloneAndStopsInOrder) {
    QProcess pelu;
    pelu.setProcessChannelMode(QProcess::MergedChannels);
    pelu.start(program, {});
    QByteArray output;
    ASSERT_TRUE(waitForOutput(pelu, output, "Installed local click monitor")) << output.constData();
    const QList<QByteArray> startOrder = {"🔧 初始化服务容器", "✅ 服务容器初始化完成",
                                          "Pelu Application Support Directory", "🚀 Pelu 应用已启动",
                                          "🪟 主面板已创建/更新", "👁️ 已显示主面板", "📌 菜单栏图标已安装",
                                          "Dock 图标可见性监听已启动", "Installed local click monitor"};
    qsizetype at = -1;
    for (const QByteArray& line : startOrder) {
        const qsizetype next = output.indexOf(line);
        EXPECT_GT(next, at) << line.constData();
        at = next;
    }

    // A second launch hands over to the first and ends.
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitForOutput(pelu, output, "用户重新打开应用")) << output.constData();

    ::kill(static_cast<pid_t>(pelu.processId()), SIGTERM);
    ASSERT_TRUE(pelu.waitForFinished(60000));
    output += pelu.readAll();
    EXPECT_EQ(pelu.exitCode(), 0);
    const qsizetype stopStart = output.indexOf("用户重新打开应用");
    const QList<QByteArray> stopOrder = {"🛑", "All keyboard shortcut handlers removed", "Removed local click monitor",
                                         "Dock 图标可见性监听已停止", "Pelu stopped"};
    at = stopStart;
    for (const QByteArray& line : stopOrder) {
        const qsizetype next = output.indexOf(line, stopStart);
        EXPECT_GT(next, at) << line.constData();
        at = next;
    }
}

TEST_F(PeluProgram, ALaunchFromTheLoginItemLeavesThePanelHidden) {
    QProcess pelu;
    pelu.setProcessChannelMode(QProcess::MergedChannels);
    pelu.start(program, {LoginItem::launchFlag()});
    QByteArray output;
    ASSERT_TRUE(waitForOutput(pelu, output, "Installed local click monitor")) << output.constData();
    // The panel is built at its first show, not while it waits hidden.
    EXPECT_FALSE(output.contains("🪟 主面板已创建/更新"));
    EXPECT_FALSE(output.contains("👁️ 已显示主面板"));
    EXPECT_TRUE(output.contains("📌 菜单栏图标已安装"));
    ::kill(static_cast<pid_t>(pelu.processId()), SIGINT);
    ASSERT_TRUE(pelu.waitForFinished(60000));
    EXPECT_EQ(pelu.exitCode(), 0);
}

}  // namespace

namespace {

// The user's application: a normal window that the window manager activates.
TEST_F(ShellX11, ThePanelTakesTheKeyboardAndHandsItBackOnHide) {
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("Editor"));
    editor.setGeometry(100, 100, 400, 300);
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return editor.windowHandle()->isExposed(); }, std::chrono::seconds(30)));
    // The window manager takes the editor in as it starts.
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_TRUE(waitUntil([&] { return managedWindows().contains(xcb_window_t(editor.winId())); },
                          std::chrono::seconds(30)));
    // The user clicks into it: the window manager gives it the focus.
    const auto editorHasFocus = [&] { return QGuiApplication::focusWindow() == editor.windowHandle(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            const QPoint center = editor.frameGeometry().center();
            return xdotool({QStringLiteral("mousemove"), QString::number(center.x()), QString::number(center.y()),
                            QStringLiteral("click"), QStringLiteral("1")}) &&
                   waitUntil(editorHasFocus, std::chrono::seconds(2));
        },
        std::chrono::seconds(120)));

    loginItem.fromLoginItem = true;
    launch();
    manager().show(false);
    ASSERT_TRUE(waitUntil([this] { return manager().window()->isKeyWindow(); }, std::chrono::seconds(30)));
    // The panel has no entry in the window manager's lists.
    EXPECT_TRUE(manager().window()->windowFlags() & Qt::X11BypassWindowManagerHint);

    manager().hide(false, true);
    EXPECT_TRUE(waitUntil(editorHasFocus, std::chrono::seconds(30)));

    // During a paste the panel refuses the keyboard.
    manager().show(false);
    ASSERT_TRUE(waitUntil([this] { return manager().window()->isKeyWindow(); }, std::chrono::seconds(30)));
    manager().disableKeyWindowForPaste();
    manager().hideForPaste();
    EXPECT_TRUE(waitUntil(editorHasFocus, std::chrono::seconds(30)));
    manager().window()->orderFrontAndMakeKey();
    EXPECT_NE(inputFocus(), xcb_window_t(manager().window()->winId()));
    EXPECT_FALSE(manager().window()->isKeyWindow());
    manager().restoreKeyWindowAfterPaste();
    manager().hide(false, true);
}

}  // namespace
