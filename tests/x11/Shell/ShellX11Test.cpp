// The shell on a real X server: the panel's frames on a 1440x900 screen, the
// global hot key, presses outside the panel, the tray item, and the pelu
// program's start-up, single instance and stop.
#include "AppDelegate.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Services/MainWindowManager.h"
#include "Services/MenuBarService.h"
#include "Services/Services.h"
#include "Storage/ModelContainer.h"
#include "Storage/SettingsKeys.h"
#include "Storage/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <csignal>

using pelutest::waitUntil;

namespace {

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

struct ShellX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
    }
    void TearDown() override {
        if (app) {
            app->appDelegate()->applicationWillTerminate();
        }
        app.reset();
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        LoginItem::setShared(nullptr);
    }
    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appDelegate()->applicationDidFinishLaunching();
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
    ASSERT_TRUE(windowManager.start(QStringLiteral("openbox"), {}));
    launch();
    ASSERT_TRUE(waitUntil([this] { return panelMapped(); }));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));  // let the window manager settle
    const QPoint inside = manager().window()->geometry().center();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(manager().isMainWindowVisible());

    // The wheel is not a press.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("100"),
                         QStringLiteral("click"), QStringLiteral("4")}));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(manager().isMainWindowVisible());

    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitUntil([this] { return !manager().isMainWindowVisible(); }));
}

TEST_F(ShellX11, TrayClicksShowThePanelAndOpenTheMenu) {
    pelutest::BackgroundProgram tray;
    ASSERT_TRUE(tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                                      QStringLiteral("--align"), QStringLiteral("right"),
                                                      QStringLiteral("--widthtype"), QStringLiteral("request")}));
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    loginItem.fromLoginItem = true;  // start hidden
    launch();
    MenuBarService& menuBar = *Services::shared()->menuBarService;
    ASSERT_NE(menuBar.statusItem(), nullptr);
    // The tray host resizes and moves its bar as it takes the item in: wait
    // until the item's place holds still.
    QRect item;
    QRect previous;
    ASSERT_TRUE(waitUntil([&] {
        previous = item;
        item = TrayItemGeometry::of(menuBar.statusItem());
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        return !item.isEmpty() && item == previous;
    }));
    // The launch hint sits under the item at the right end of the bar.
    ASSERT_TRUE(waitUntil([&] { return menuBar.startupPopoverWindow() != nullptr; }));
    const QRect hint = menuBar.startupPopoverWindow()->geometry();
    EXPECT_LE(hint.x() + hint.width(), 1440 - 8);
    EXPECT_GT(hint.y(), item.y());

    EXPECT_FALSE(manager().isMainWindowVisible());
    const QPoint center = item.center();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(center.x()), QString::number(center.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([this] { return manager().isMainWindowVisible(); }));

    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitUntil([&] { return menuBar.openMenu() && menuBar.openMenu()->isVisible(); }));
    const QList<QAction*> entries = menuBar.openMenu()->actions();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Open Pelu"));
    EXPECT_FALSE(entries[0]->shortcut().isEmpty());
    menuBar.openMenu()->close();
    EXPECT_TRUE(manager().isMainWindowVisible());  // a tray click never hides it
}

// The pelu program itself.
struct PeluProgram : ::testing::Test {
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelu");

    void SetUp() override {
        if (!QFileInfo::exists(program)) {
            GTEST_SKIP() << "pelu is not built beside the tests";
        }
    }

    static bool waitForOutput(QProcess& process, QByteArray& output, const QByteArray& text) {
        return waitUntil(
            [&] {
                output += process.readAll();
                return output.contains(text);
            },
            std::chrono::milliseconds(15000));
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
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitForOutput(pelu, output, "用户重新打开应用")) << output.constData();

    ::kill(static_cast<pid_t>(pelu.processId()), SIGTERM);
    ASSERT_TRUE(pelu.waitForFinished(15000));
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
    EXPECT_TRUE(output.contains("🪟 主面板已创建/更新"));
    EXPECT_FALSE(output.contains("👁️ 已显示主面板"));
    EXPECT_TRUE(output.contains("📌 菜单栏图标已安装"));
    ::kill(static_cast<pid_t>(pelu.processId()), SIGINT);
    ASSERT_TRUE(pelu.waitForFinished(15000));
    EXPECT_EQ(pelu.exitCode(), 0);
}

}  // namespace

namespace {

// The user's application: a normal window that the window manager activates.
TEST_F(ShellX11, ThePanelTakesTheKeyboardAndHandsItBackOnHide) {
    ASSERT_TRUE(windowManager.start(QStringLiteral("openbox"), {}));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("Editor"));
    editor.setGeometry(100, 100, 400, 300);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));

    loginItem.fromLoginItem = true;
    launch();
    manager().show(false);
    ASSERT_TRUE(waitUntil([this] { return manager().window()->isKeyWindow(); }));
    // The panel has no entry in the window manager's lists.
    EXPECT_TRUE(manager().window()->windowFlags() & Qt::X11BypassWindowManagerHint);

    manager().hide(false, true);
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));

    // During a paste the panel refuses the keyboard.
    manager().show(false);
    ASSERT_TRUE(waitUntil([this] { return manager().window()->isKeyWindow(); }));
    manager().disableKeyWindowForPaste();
    manager().hideForPaste();
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));
    manager().window()->orderFrontAndMakeKey();
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(manager().window()->isKeyWindow());
    manager().restoreKeyWindowAfterPaste();
    manager().hide(false, true);
}

}  // namespace
