#include "PeluApp.h"
#include "Views/Shell/TrayService.h"
#include "ShellTestSupport.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Components/LaunchPopoverView.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

QRect screenRect() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST(LaunchHint, CentredUnderTheItemAndClosedByATap) {
    TrayService menuBar;
    const QRect visible = screenRect();
    const QRect item(visible.x() + visible.width() / 2 - 11, visible.y(), 22, 22);
    menuBar.trayItemGeometry = [item] { return item; };
    LogCapture log;
    menuBar.install();
    ASSERT_NE(menuBar.startupPopoverWindow(), nullptr);
    QWidget* hint = menuBar.startupPopoverWindow();
    EXPECT_EQ(hint->size(), LaunchPopoverView::preferredSize());
    EXPECT_NEAR(hint->geometry().center().x(), item.center().x(), 1);
    EXPECT_GT(hint->y(), item.y() + item.height() - 1);
    EXPECT_TRUE(menuBar.hasShownLaunchPopover());

    QTest::mouseClick(hint, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));  // the transparent margin counts
    EXPECT_EQ(menuBar.startupPopoverWindow(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("🫥 用户点击提示，准备关闭启动提示")));

    // Taking the item down and up again shows no second hint.
    menuBar.uninstall();
    menuBar.install();
    EXPECT_EQ(menuBar.startupPopoverWindow(), nullptr);
}

TEST(LaunchHint, PushedLeftAtTheRightEndAndGivenUpNearTheLeftEnd) {
    const QRect visible = screenRect();
    {
        TrayService menuBar;
        const QRect item(visible.x() + visible.width() - 12, visible.y(), 12, 22);
        menuBar.trayItemGeometry = [item] { return item; };
        menuBar.install();
        ASSERT_NE(menuBar.startupPopoverWindow(), nullptr);
        const QRect hint = menuBar.startupPopoverWindow()->geometry();
        EXPECT_EQ(hint.x() + hint.width(), visible.x() + visible.width() - 8);
    }
    TrayService menuBar;
    const QRect item(visible.x() + 10, visible.y(), 22, 22);
    menuBar.trayItemGeometry = [item] { return item; };
    LogCapture log;
    menuBar.install();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("菜单栏图标位置仍未就绪")); },
                          std::chrono::milliseconds(4000)));
    QTest::qWait(200);
    EXPECT_EQ(log.count(QStringLiteral("菜单栏图标位置仍未就绪")), 1);
    EXPECT_FALSE(menuBar.hasShownLaunchPopover());
}

TEST(LaunchHint, SwitchingTheItemOffClosesTheHintWithoutADismissalLine) {
    TrayService menuBar;
    const QRect visible = screenRect();
    menuBar.trayItemGeometry = [visible] { return QRect(visible.center().x(), visible.y(), 22, 22); };
    menuBar.setup();
    ASSERT_NE(menuBar.startupPopoverWindow(), nullptr);
    LogCapture log;
    SettingsStore::shared().setValue(SettingsKeys::showInMenuBar, false);
    ASSERT_TRUE(waitUntil([&] { return menuBar.trayItem() == nullptr; }));
    EXPECT_EQ(menuBar.startupPopoverWindow(), nullptr);
    EXPECT_FALSE(log.contains(QStringLiteral("准备关闭启动提示")));
    SettingsStore::shared().remove(SettingsKeys::showInMenuBar);
}

// A tray host that draws the item itself tells nobody where it is: the hint
// comes as the item's notification, once per process, and no pill is made.
TEST(LaunchHint, ANotificationWhereTheItemsPlaceIsUnknown) {
    TrayService menuBar;
    bool knowable = false;
    menuBar.trayItemGeometry = [] { return QRect(); };
    menuBar.trayItemPlaceKnowable = [&] { return knowable; };
    QList<QStringList> shown;
    menuBar.showNotification = [&](const QString& title, const QString& message, int lifetimeMs) {
        shown.append({title, message, QString::number(lifetimeMs)});
    };
    LogCapture log;
    menuBar.install();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), (QStringList{QStringLiteral("Pelu"), LaunchPopoverView::message(),
                                          QString::number(TrayService::launchPopoverLifetimeMs)}));
    EXPECT_TRUE(menuBar.hasShownLaunchPopover());
    EXPECT_EQ(menuBar.startupPopoverWindow(), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("💬 已展示应用启动提示")), 1);

    // Taking the item down and up again tells it no second time.
    menuBar.uninstall();
    menuBar.install();
    EXPECT_EQ(shown.size(), 1);

    // An item that is still being taken in by its tray is waited for as before.
    TrayService waiting;
    waiting.trayItemGeometry = [] { return QRect(); };
    waiting.trayItemPlaceKnowable = [] { return true; };
    waiting.showNotification = menuBar.showNotification;
    waiting.install();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("菜单栏按钮窗口尚未就绪")); },
                          std::chrono::milliseconds(4000)));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(waiting.hasShownLaunchPopover());
}

TEST(WindowScenes, TitlesFollowTheInterfaceLanguage) {
    std::unique_ptr<QWidget> window(PeluApp::makeSceneWindow(QStringLiteral("statistics")));
    L10n::shared().setLanguage(QStringLiteral("de"));
    const QString german = window->windowTitle();
    L10n::shared().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Usage Statistics"));
    EXPECT_NE(german, window->windowTitle());
    EXPECT_FALSE(window->isVisible());  // made, not opened
    L10n::shared().setLanguage(QStringLiteral("system"));
}

}  // namespace
