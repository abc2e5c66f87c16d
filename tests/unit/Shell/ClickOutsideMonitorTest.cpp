/*
 * Checks that a mouse press outside the panel hides it and that one inside it, or in a card
 * popover, does not. A fake desktop-wide monitor delivers the presses; the monitor under test asks
 * the fixture where the pointer is and acts on the window manager, whose visibility and animation
 * the tests read. Hiding takes time, so the tests wait for it before they go on. The X11 button
 * numbers are checked apart, without the fixture.
 */
#include "Platform/ClickOutside/GlobalMouseDownMonitor.h"
#include "Platform/ClickOutside/X11GlobalMouseDownMonitor.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Views/Shell/MainWindowClickOutsideMonitor.h"
#include "Views/Shell/MainWindowManager.h"
#include "ShellTestSupport.h"
#include "States/AppState.h"
#include "support/TestEnvironment.h"

#include <QWidget>
#include <gtest/gtest.h>

using pelutest::waitUntil;

namespace {

// A window class whose name marks it as a card popover.
class CardPopover : public QWidget {
    Q_OBJECT
};

// Member order matters: manager takes the address of state, and monitor, declared after manager,
// is destroyed before the manager it points to.
struct ClickFixture : ::testing::Test {
    AppState state;
    MainWindowManager manager{nullptr, &state};
    // Owned by monitor through the unique_ptr below; this pointer is only for driving it and must
    // not be deleted here.
    FakeGlobalMouseDownMonitor* global = new FakeGlobalMouseDownMonitor();
    MainWindowClickOutsideMonitor monitor{std::unique_ptr<GlobalMouseDownMonitor>(global)};
    QPoint pointer;
    quint64 time = 1000;

    // The manager and the pointer source are set before start, and the panel is already shown, so
    // each test begins with both monitors installed.
    void SetUp() override {
        monitor.mainWindowManager = &manager;
        monitor.pointerPosition = [this] { return pointer; };
        manager.createIfNeeded();
        manager.show(false);
        monitor.start();
    }

    // The press carries only a button and a time, so the position has to be in place before it.
    // The time rises with each call, which keeps two presses from passing for one.
    void pressAt(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        pointer = at;
        global->press(button, ++time);
    }
};

TEST_F(ClickFixture, PressesOutsideHideWithAnimationPressesInsideDoNot) {
    const QRect frame = manager.window()->frameGeometry();
    pressAt(frame.center());
    EXPECT_TRUE(manager.isMainWindowVisible());
    EXPECT_FALSE(manager.isAnimating());

    pressAt(frame.topLeft() - QPoint(20, 20), Qt::RightButton);
    EXPECT_TRUE(manager.isAnimating());  // the slide-out
    ASSERT_TRUE(waitUntil([this] { return !manager.isMainWindowVisible(); }));

    // While the panel is hidden nothing happens.
    pressAt(frame.topLeft() - QPoint(20, 20), Qt::MiddleButton);
    EXPECT_FALSE(manager.isAnimating());
}

TEST_F(ClickFixture, TheDesktopWideMonitorListensOnlyWhileThePanelIsShown) {
    EXPECT_TRUE(monitor.isGlobalMonitorInstalled());
    manager.hide(false, true);
    ASSERT_TRUE(waitUntil([this] { return !manager.isMainWindowVisible(); }));
    EXPECT_FALSE(monitor.isGlobalMonitorInstalled());
    EXPECT_TRUE(monitor.isLocalMonitorInstalled());

    // The press that follows shows that the reinstalled monitor really delivers, not just that it
    // reports itself installed.
    manager.show(false);
    EXPECT_TRUE(monitor.isGlobalMonitorInstalled());
    pressAt(manager.window()->frameGeometry().topLeft() - QPoint(20, 20));
    ASSERT_TRUE(waitUntil([this] { return !manager.isMainWindowVisible(); }));

    // Stopped, a shown panel does not bring it back.
    monitor.stop();
    manager.show(false);
    EXPECT_FALSE(monitor.isGlobalMonitorInstalled());
}

TEST_F(ClickFixture, PressesIntoACardPopoverLeaveThePanelOpen) {
    const QRect frame = manager.window()->frameGeometry();
    CardPopover popover;
    // The popover spans 120 to 20 pixels above the panel, so its centre is outside the panel's
    // frame and only the popover itself can spare the panel.
    popover.setGeometry(QRect(frame.x(), frame.y() - 120, 200, 100));
    popover.show();
    pressAt(popover.frameGeometry().center());
    EXPECT_TRUE(manager.isMainWindowVisible());
    EXPECT_FALSE(manager.isAnimating());
}

TEST_F(ClickFixture, OnePressSeenByBothMonitorsCountsOnce) {
    pointer = manager.window()->frameGeometry().topLeft() - QPoint(20, 20);
    // Sent without pressAt, which would give the repeat a new time.
    global->press(Qt::LeftButton, 77);
    ASSERT_TRUE(waitUntil([this] { return !manager.isMainWindowVisible(); }));
    manager.show(false);
    global->press(Qt::LeftButton, 77);  // the same press again
    EXPECT_FALSE(manager.isAnimating());
}

TEST_F(ClickFixture, StartAndStopArePairedAndLoggedOnce) {
    // Made after SetUp, so the fixture's own install messages are not counted.
    LogCapture log;
    monitor.start();  // both installed already
    EXPECT_EQ(log.count(QStringLiteral("Installed")), 0);
    monitor.stop();
    monitor.stop();
    EXPECT_EQ(log.count(QStringLiteral("🧹 Removed global click monitor")), 1);
    EXPECT_EQ(log.count(QStringLiteral("🧹 Removed local click monitor")), 1);
    EXPECT_FALSE(monitor.isGlobalMonitorInstalled());
    EXPECT_FALSE(monitor.isLocalMonitorInstalled());
}

TEST_F(ClickFixture, AMonitorThatFailsToInstallIsAWarningNotASuccess) {
    // Stopped first, because a monitor already installed would not be installed again and could
    // not fail.
    monitor.stop();
    global->failInstall = true;
    LogCapture log;
    monitor.start();
    EXPECT_FALSE(monitor.isGlobalMonitorInstalled());
    EXPECT_FALSE(log.contains(QStringLiteral("🖱️ Installed global click monitor")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed to install global click monitor")));
    EXPECT_TRUE(monitor.isLocalMonitorInstalled());
    global->failInstall = false;
    // Only the global monitor is lacking now; the local one stayed installed through the failure.
    monitor.start();  // tried again
    EXPECT_TRUE(monitor.isGlobalMonitorInstalled());
}

TEST(X11GlobalMouseDownMonitor, WheelButtonsAreNotPresses) {
    EXPECT_EQ(X11GlobalMouseDownMonitor::buttonForNumber(1), Qt::LeftButton);
    EXPECT_EQ(X11GlobalMouseDownMonitor::buttonForNumber(2), Qt::MiddleButton);
    EXPECT_EQ(X11GlobalMouseDownMonitor::buttonForNumber(3), Qt::RightButton);
    // X11 reports wheel steps as presses of buttons 4 to 7, so without this scrolling outside
    // would hide the panel.
    for (uint32_t wheel : {4u, 5u, 6u, 7u}) {
        EXPECT_EQ(X11GlobalMouseDownMonitor::buttonForNumber(wheel), Qt::NoButton);
    }
    EXPECT_NE(X11GlobalMouseDownMonitor::buttonForNumber(8), Qt::NoButton);
}

}  // namespace

#include "ClickOutsideMonitorTest.moc"
