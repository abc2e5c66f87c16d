// Our windows under a real window manager with a bar reserved along the top
// of the screen: every opening, the first included, shows the whole frame,
// title bar and all, centred in the work area the bar leaves.
#include "PeluApp.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Views/Shell/WindowPresenter.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Shell/DesktopProbe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

using pelutest::waitUntil;

namespace {

constexpr int kFitBarHeight = 27;

TEST(WindowFitX11, TheFirstOpeningOfEachWindowShowsItsTitleBarBelowTheReservedBar) {
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    X11Workspace workspace;
    ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(30)));
    // A tray host along the top edge that reserves its height, as a panel does.
    pelutest::BackgroundProgram bar;
    ASSERT_TRUE(bar.start(QStringLiteral("trayer"),
                          {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--SetPartialStrut"),
                           QStringLiteral("true"), QStringLiteral("--height"), QString::number(kFitBarHeight)}));
    shelltest::DesktopProbe desktop;
    ASSERT_TRUE(waitUntil([&] { return desktop.workArea() && desktop.workArea()->y() == kFitBarHeight; }, std::chrono::seconds(30)));
    // Qt has heard of the work area too, so only the frame can go wrong.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::primaryScreen()->availableGeometry().y() == kFitBarHeight; },
                          std::chrono::seconds(30)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect workArea(screen.x(), kFitBarHeight, screen.width(), screen.height() - kFitBarHeight);

    for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
        SCOPED_TRACE(id.toStdString());
        WindowPresenter::showWindow(id, [id] { PeluApp::openWindow(id); });
        QWidget* window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            window = WindowPresenter::findWindow(id);
            return window && window->isVisible();
        }));
        const auto native = quint32(window->winId());
        // Centred in the work area, whichever way the window manager
        // would have placed a window of its own accord.
        bool centred = false;
        const std::optional<QRect> frame = desktop.waitCentredIn(native, workArea, &centred);
        ASSERT_TRUE(frame.has_value()) << "the window manager never framed the window";
        EXPECT_TRUE(centred) << "frame " << frame->x() << "," << frame->y() << " " << frame->width() << "x"
                             << frame->height() << " not centred in the work area from y=" << kFitBarHeight;
        delete window;
    }
}

}  // namespace
