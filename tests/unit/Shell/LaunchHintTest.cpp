#include "PeluApp.h"
#include "Views/Shell/TrayService.h"
#include "ShellTestSupport.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Components/LaunchPopoverView.h"
#include "support/TestEnvironment.h"
#include "TwoScreens.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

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

// The columns of the screen that the tip of the hint's pointer covers: the
// drawn pixels of its first two rows on the side of the item.
QList<int> pointerColumns(QWidget* hint, bool pointsUp) {
    QImage image(hint->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Qt draws what a shaped window shows from its shape's corner on.
    hint->render(&image, hint->mask().boundingRect().topLeft(), QRegion(), QWidget::DrawChildren);
    int tipRow = -1;
    for (int i = 0; i < image.height() && tipRow < 0; ++i) {
        const int row = pointsUp ? i : image.height() - 1 - i;
        for (int x = 0; x < image.width() && tipRow < 0; ++x) {
            if (qAlpha(image.pixel(x, row)) > 0) {
                tipRow = row;
            }
        }
    }
    QList<int> columns;
    for (int i = 0; tipRow >= 0 && i < 2; ++i) {
        const int row = pointsUp ? tipRow + i : tipRow - i;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, row)) > 0 && !columns.contains(hint->x() + x)) {
                columns.append(hint->x() + x);
            }
        }
    }
    return columns;
}

// A tray may sit anywhere: at either end of a bar at the top or the bottom,
// on either of two screens. The hint shows wherever the item lies on a
// screen, inside that screen, with its pointer over the item; an item on no
// screen (its tray not yet in place) is waited for, then given up.
TEST(LaunchHint, ShownWhereverTheItemLiesOnAScreen) {
    if (QGuiApplication::screens().size() == 1) {
        // The cases run in a process of their own with two screens side by side.
        QTemporaryDir folder;
        const QString platform = shelltest::twoScreensPlatform(folder);
        ASSERT_FALSE(platform.isEmpty());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LaunchHint.ShownWhereverTheItemLiesOnAScreen")});
        ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(120)));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    struct Case {
        const char* where;
        QRect item;
        bool shown;
    };
    const Case cases[] = {
        {"at the left end of a bar at the top", QRect(0, 0, 22, 22), true},
        {"20 px from the left end", QRect(20, 0, 22, 22), true},
        {"in the middle", QRect(709, 0, 22, 22), true},
        {"at the right end", QRect(1418, 0, 22, 22), true},
        {"at the left end of a bar at the bottom", QRect(0, 878, 22, 22), true},
        {"at the left end of the second screen", QRect(1440, 0, 22, 22), true},
        {"at the right end of the second screen's bottom bar", QRect(2416, 878, 24, 22), true},
        {"on no screen", QRect(-10000, -10000, 22, 22), false},
    };
    for (const Case& place : cases) {
        SCOPED_TRACE(place.where);
        TrayService menuBar;
        const QRect item = place.item;
        menuBar.trayItemGeometry = [item] { return item; };
        LogCapture log;
        menuBar.install();
        if (!place.shown) {
            ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("菜单栏图标位置仍未就绪")); },
                                  std::chrono::milliseconds(4000)));
            EXPECT_FALSE(menuBar.hasShownLaunchPopover());
            EXPECT_EQ(menuBar.startupPopoverWindow(), nullptr);
            continue;
        }
        QWidget* hint = menuBar.startupPopoverWindow();
        if (!hint) {
            ADD_FAILURE() << "no hint";
            continue;
        }
        EXPECT_EQ(log.count(QStringLiteral("💬 已展示应用启动提示")), 1);
        QScreen* screen = QGuiApplication::screenAt(item.center());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->availableGeometry().contains(hint->geometry()))
            << hint->x() << "," << hint->y() << " " << hint->width() << "x" << hint->height();
        // Beside the item, never over it: under a bar at the top, above one at the bottom.
        const bool underIt = item.center().y() < screen->geometry().center().y();
        EXPECT_TRUE(underIt ? hint->geometry().top() > item.bottom() : hint->geometry().bottom() < item.top());
        const QList<int> columns = pointerColumns(hint, underIt);
        ASSERT_FALSE(columns.isEmpty());
        const auto [least, most] = std::minmax_element(columns.begin(), columns.end());
        EXPECT_TRUE(item.left() <= *least && *most <= item.right())
            << "the pointer's tip covers x=" << *least << ".." << *most << ", the item x=" << item.left() << ".."
            << item.right();
    }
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
