// No window of ours is larger than the screen's available area: the
// statistics window wants 1024 x 760 and at least 800 px of width, more than
// a small screen has.
#include "PeluApp.h"
#include "Services/Shell/MainWindowManager.h"
#include "States/AppState.h"
#include "Views/Statistics/UsageWindow.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using pelutest::waitUntil;

namespace {

TEST(WindowSize, TheStatisticsWindowIsCutToTheRoomItHas) {
    const struct {
        QSize wanted;
        QRect available;
        QMargins frame;
        QSize expected;
    } cases[] = {
        {QSize(1024, 760), QRect(0, 0, 1440, 900), QMargins(), QSize(1024, 760)},
        {QSize(1024, 760), QRect(0, 26, 1440, 874), QMargins(1, 24, 1, 1), QSize(1024, 760)},
        // 1280 x 720 with a bar of 26 px and a title bar of 24 px.
        {QSize(1024, 760), QRect(0, 26, 1280, 694), QMargins(1, 24, 1, 1), QSize(1024, 669)},
        {QSize(1024, 760), QRect(0, 0, 640, 480), QMargins(2, 20, 2, 2), QSize(636, 458)},
        {QSize(1024, 760), QRect(0, 0, 10, 10), QMargins(8, 30, 8, 8), QSize(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageWindow::fittedSize(c.wanted, c.available, c.frame), c.expected)
            << c.available.width() << "x" << c.available.height();
    }
}

TEST(WindowSize, NoWindowIsLargerThanTheAvailableArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    std::unique_ptr<QWidget> statistics(PeluApp::makeSceneWindow(QStringLiteral("statistics")));
    // The case this is about: a window that wants more than the screen has.
    statistics->resize(statistics->maximumWidth(), available.height() + 200);
    ASSERT_GT(statistics->height(), available.height());
    std::unique_ptr<QWidget> preferences(PeluApp::makeSceneWindow(QStringLiteral("preferences")));
    AppState state;
    MainWindowManager manager(nullptr, &state);
    manager.createIfNeeded();
    manager.show(false);
    statistics->show();
    preferences->show();
    const std::pair<const char*, QWidget*> windows[] = {
        {"statistics", statistics.get()}, {"preferences", preferences.get()}, {"panel", manager.window()}};
    for (const auto& [name, window] : windows) {
        ASSERT_TRUE(waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); })) << name;
        EXPECT_LE(window->frameGeometry().width(), available.width()) << name;
        EXPECT_LE(window->frameGeometry().height(), available.height()) << name;
        EXPECT_TRUE(available.contains(window->frameGeometry())) << name;
    }
    // The statistics window keeps the width it can have as its minimum.
    EXPECT_LE(statistics->minimumWidth(), available.width());
}

}  // namespace
