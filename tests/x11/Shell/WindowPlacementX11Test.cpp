// Where our windows stand under window managers that keep the EWMH frame
// and work area in different ways, or not at all: a window is placed whole
// once the window manager has framed it, a move by the user (here another
// program) stays, docks are left free where no work area is published, and
// values any other client may write (frame extents, work area) move nothing
// off the screen.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Windows/DisplayServer.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Preferences/PreferencesWindow.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/WindowPresenter.h"
#include "Views/Statistics/UsageWindow.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Shell/DesktopProbe.h"
#include "x11/Shell/OtherClient.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using pelutest::waitUntil;
using shelltest::OtherClient;

namespace {

constexpr int kPanelHeight = 30;

QString placementRectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool isCentredIn(const QRect& frame, const QRect& area) {
    const QPoint off = frame.center() - area.center();
    return area.contains(frame) && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
}

// A tint2 panel along the bottom of the screen that reserves its height;
// true once the work area leaves it free.
bool startBottomPanel(pelutest::BackgroundProgram& panel, const QString& dir, shelltest::DesktopProbe& desktop) {
    const QString config = dir + QStringLiteral("/tint2rc");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("panel_items = TS\npanel_size = 100% %1\npanel_position = bottom center horizontal\n"
                                  "panel_layer = top\nstrut_policy = follow_size\nautohide = 0\n")
                       .arg(kPanelHeight)
                       .toUtf8()) < 0) {
        return false;
    }
    file.close();
    if (!panel.start(QStringLiteral("tint2"), {QStringLiteral("-c"), config})) {
        return false;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return waitUntil(
        [&] { return desktop.workArea() && desktop.workArea()->height() == screen.height() - kPanelHeight; },
        std::chrono::seconds(60));
}

// Opens the window as the tray menu and the keys do; it once Qt has seen it
// shown on the screen.
QWidget* open(const QString& id) {
    WindowPresenter::showWindow(id, [id] { PeluApp::openWindow(id); });
    QWidget* window = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        window = WindowPresenter::findWindow(id);
        return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
    })) << id.toStdString() << " never came up";
    return window;
}

// Every event Qt had taken in before this call has been handled, and what
// its handlers sent on from there (through the event loop) too.
void settle() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    bool ran = false;
    QTimer::singleShot(0, qApp, [&ran] { ran = true; });
    ASSERT_TRUE(waitUntil([&] { return ran; }));
}

// Notes each PropertyNotify that reaches Qt for one window.
class PropertyWatch : public QAbstractNativeEventFilter {
public:
    explicit PropertyWatch(xcb_window_t window) : window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    int count = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == window_) {
            ++count;
        }
        return false;
    }

private:
    xcb_window_t window_;
};

// Notes where the window was when each move reached it, before the
// program's own handlers saw that move.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(QWidget* window) { window->installEventFilter(this); }
    std::optional<QPoint> lastMove;
    // Every move, in order: one undone at once shows here, not in lastMove.
    QList<QPoint> moves;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) {
            lastMove = static_cast<QMoveEvent*>(event)->pos();
            moves.append(*lastMove);
        }
        return false;
    }
};

// Starts the test's own window manager (tests/helpers) with `arguments`;
// true once it manages windows.
bool startStandIn(pelutest::BackgroundProgram& windowManager, const QStringList& arguments) {
    return windowManager.start(pelutest::besideTests(QStringLiteral(PELU_WINDOW_MANAGER_STANDIN)), arguments) &&
           waitUntil([] { return DisplayServer::windowManagerSupports("_NET_FRAME_EXTENTS"); });
}

// The whole program in this process, a window manager and what a test adds
// to the desktop; all taken down again after.
struct WindowPlacementX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram panel;
    QTemporaryDir dir;
    shelltest::DesktopProbe desktop;
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
            delete WindowPresenter::findWindow(id);
        }
        panel.stop();
        windowManager.stop();
        LoginItem::setShared(nullptr);
    }

    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    MainWindowManager& manager() { return *Services::shared()->mainWindowManager; }

    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }
};

// twm keeps no _NET_FRAME_EXTENTS: a window there is framed once it is
// shown, and a move after that is the user's.
TEST_F(WindowPlacementX11, UnderAWindowManagerWithoutFrameExtentsAMoveByAnotherProgramStays) {
    ASSERT_TRUE(pelutest::startTwm(windowManager));
    QWidget* preferences = open(QStringLiteral("preferences"));
    ASSERT_NE(preferences, nullptr);
    const auto native = xcb_window_t(preferences->winId());
    OtherClient other;
    // Centred with twm's own frame, title bar and all.
    std::optional<QRect> frame;
    EXPECT_TRUE(waitUntil([&] {
        frame = other.topLevelFrame(native);
        return frame && isCentredIn(*frame, screen());
    })) << placementRectText(frame.value_or(QRect())).toStdString();

    MoveWatch moves(preferences);
    ASSERT_TRUE(pelutest::xdotool({QStringLiteral("windowmove"), QString::number(native), QStringLiteral("100"),
                                   QStringLiteral("100")}));
    ASSERT_TRUE(waitUntil([&] { return moves.lastMove && moves.lastMove->x() < 200; }))
        << "Qt never heard of the move";
    const QPoint moved = *moves.lastMove;
    settle();
    EXPECT_EQ(preferences->geometry().topLeft(), moved) << "the move was undone";
    std::optional<QRect> inner = desktop.innerFrame(native);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->topLeft(), moved);
}

// A window manager may list _NET_FRAME_EXTENTS and never set them for a
// window, and another client may have set values there before the window
// shows, sound or not. Each window still opens centred with the whole frame
// it stands in (none without one, whatever frame an earlier window had), and
// the user's move after that stays.
TEST_F(WindowPlacementX11, UnderAWindowManagerThatNeverSetsTheFrameExtentsAMoveStays) {
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"in a frame", {}},
        {"in a frame, with another client's values for it", {QStringLiteral("--extents"), QStringLiteral("4,4,24,4")}},
        {"in no frame", {QStringLiteral("--no-frame")}},
        {"in a frame, with another client's values no frame can have",
         {QStringLiteral("--extents"), QStringLiteral("2147483647,2147483647,2147483647,2147483647")}},
    };
    // The whole screen is the windows': the stand-in keeps no work area, and
    // one that another window manager left on the root is gone.
    ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                                               QStringLiteral("_NET_WORKAREA")})
                    .succeeded);
    for (const auto& standIn : cases) {
        SCOPED_TRACE(standIn.name);
        ASSERT_TRUE(startStandIn(windowManager, standIn.arguments));
        for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
            SCOPED_TRACE(id.toStdString());
            QWidget* window = open(id);
            ASSERT_NE(window, nullptr);
            const auto native = xcb_window_t(window->winId());
            OtherClient other;
            std::optional<QRect> frame;
            EXPECT_TRUE(waitUntil([&] {
                frame = other.topLevelFrame(native);
                return frame && isCentredIn(*frame, screen());
            })) << placementRectText(frame.value_or(QRect())).toStdString();

            MoveWatch moves(window);
            ASSERT_TRUE(pelutest::xdotool({QStringLiteral("windowmove"), QString::number(native),
                                           QStringLiteral("100"), QStringLiteral("100")}));
            ASSERT_TRUE(waitUntil([&] { return moves.moves.contains(QPoint(100, 100)); }))
                << "Qt never heard of the move";
            settle();
            EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 100)) << "the move was undone";
            const std::optional<QRect> inner = desktop.innerFrame(native);
            ASSERT_TRUE(inner.has_value());
            EXPECT_EQ(inner->topLeft(), QPoint(100, 100));
            // Gone, so that the next window manager opens it anew.
            delete window;
            ASSERT_TRUE(waitUntil([&] { return !desktop.innerFrame(native); }));
        }
        windowManager.stop();
        ASSERT_TRUE(waitUntil([] { return !DisplayServer::windowManagerSupports("_NET_FRAME_EXTENTS"); }));
    }
}

// A window manager that keeps no work area (awesome, twm) still leaves a
// dock's strut free: for a dock it manages (inside its frame) as for one
// that is not managed (awesome's bar).
TEST_F(WindowPlacementX11, WithoutAWorkAreaTheDocksStrutsAreLeftFree) {
    constexpr int kDockHeight = 40;
    ASSERT_TRUE(pelutest::startTwm(windowManager));
    ASSERT_TRUE(desktop.rootCardinals("_NET_WORKAREA").isEmpty());
    const QRect free(screen().x(), kDockHeight, screen().width(), screen().height() - kDockHeight);
    for (const bool overrideRedirect : {true, false}) {
        SCOPED_TRACE(overrideRedirect ? "a dock that is not managed" : "a managed dock");
        OtherClient other;
        const xcb_window_t dock = other.createWindow(QRect(0, 0, screen().width(), kDockHeight), overrideRedirect);
        other.setAtom(dock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
        other.setCardinals(dock, "_NET_WM_STRUT_PARTIAL",
                           {0, 0, quint32(kDockHeight), 0, 0, 0, 0, 0, 0, quint32(screen().width() - 1), 0, 0});
        other.map(dock);
        ASSERT_TRUE(waitUntil([&] { return other.viewable(dock); }));
        EXPECT_EQ(DisplayServer::usableArea(QGuiApplication::primaryScreen()), free);

        QWidget* statistics = open(QStringLiteral("statistics"));
        ASSERT_NE(statistics, nullptr);
        std::optional<QRect> frame;
        EXPECT_TRUE(waitUntil([&] {
            frame = other.topLevelFrame(xcb_window_t(statistics->winId()));
            return frame && isCentredIn(*frame, free);
        })) << placementRectText(frame.value_or(QRect())).toStdString() << " not centred in "
            << placementRectText(free).toStdString();
        statistics->close();
        other.destroy(dock);
        ASSERT_TRUE(waitUntil([&] { return DisplayServer::usableArea(QGuiApplication::primaryScreen()) == screen(); }));
    }
}

// Openbox with a panel along the bottom: Preferences, then Usage Statistics
// opened as the tray menu does, twice over, each time with its own whole
// frame centred in the work area. Openbox gives the two windows frames of
// different sizes, and reparents each before it places it.
TEST_F(WindowPlacementX11, UnderOpenboxWithABottomPanelEachWindowOpensWholeAndCentred) {
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    ASSERT_TRUE(startBottomPanel(panel, dir.path(), desktop));
    const QRect workArea = *desktop.workArea();
    for (int round = 1; round <= 2; ++round) {
        for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
            SCOPED_TRACE(id.toStdString() + " round " + std::to_string(round));
            QWidget* window = open(id);
            ASSERT_NE(window, nullptr);
            bool centred = false;
            const std::optional<QRect> frame = desktop.waitCentredIn(xcb_window_t(window->winId()), workArea, &centred);
            ASSERT_TRUE(frame.has_value()) << "the window manager never framed the window";
            EXPECT_TRUE(centred) << "frame " << placementRectText(*frame).toStdString() << " not centred in "
                                 << placementRectText(workArea).toStdString();
        }
        for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
            QWidget* window = WindowPresenter::findWindow(id);
            window->close();
            ASSERT_TRUE(waitUntil([&] { return !desktop.innerFrame(xcb_window_t(window->winId())); }));
        }
    }
}

// Any client may write a window's _NET_FRAME_EXTENTS. Values no frame can
// have move nothing off the screen, now or at the next opening, and are not
// taken for the frame of the window opened next.
TEST_F(WindowPlacementX11, FrameExtentsNoFrameCanHaveLeaveOurWindowsOnTheScreen) {
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    const QRect workArea = desktop.workArea().value_or(screen());
    for (const char* extents :
         {"2147483647,2147483647,2147483647,2147483647", "4294967295,4294967295,4294967295,4294967295",
          "2147483648,0,2147483648,0"}) {
        SCOPED_TRACE(extents);
        QWidget* preferences = open(QStringLiteral("preferences"));
        ASSERT_NE(preferences, nullptr);
        const auto native = xcb_window_t(preferences->winId());
        bool centred = false;
        ASSERT_TRUE(desktop.waitCentredIn(native, workArea, &centred).has_value());

        PropertyWatch watch(native);
        ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xprop"),
                                         {QStringLiteral("-id"), QString::number(native), QStringLiteral("-f"),
                                          QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"),
                                          QStringLiteral("-set"), QStringLiteral("_NET_FRAME_EXTENTS"),
                                          QString::fromLatin1(extents)})
                        .succeeded);
        ASSERT_TRUE(waitUntil([&] { return watch.count > 0; })) << "Qt never heard of the new extents";
        settle();
        EXPECT_TRUE(screen().contains(preferences->geometry()))
            << placementRectText(preferences->geometry()).toStdString();
        std::optional<QRect> inner = desktop.innerFrame(native);
        EXPECT_TRUE(inner && screen().contains(*inner)) << placementRectText(inner.value_or(QRect())).toStdString();

        // The window opened next gets its own frame, whole and centred.
        QWidget* statistics = open(QStringLiteral("statistics"));
        ASSERT_NE(statistics, nullptr);
        const std::optional<QRect> frame =
            desktop.waitCentredIn(xcb_window_t(statistics->winId()), workArea, &centred);
        EXPECT_TRUE(centred) << placementRectText(frame.value_or(QRect())).toStdString();
        statistics->close();

        // Opened again, Preferences stand on the screen.
        preferences->close();
        ASSERT_TRUE(waitUntil([&] { return !desktop.innerFrame(native); }));
        preferences = open(QStringLiteral("preferences"));
        ASSERT_NE(preferences, nullptr);
        settle();
        inner = desktop.innerFrame(xcb_window_t(preferences->winId()));
        EXPECT_TRUE(inner && screen().contains(*inner)) << placementRectText(inner.value_or(QRect())).toStdString();
        EXPECT_TRUE(screen().contains(preferences->geometry()))
            << placementRectText(preferences->geometry()).toStdString();
        preferences->close();
        ASSERT_TRUE(waitUntil([&] { return !preferences->isVisible(); }));
    }
}

// A work area too small to hold the panel counts as none, as an empty one
// does: the panel shows, and Preferences keep their size.
TEST_F(WindowPlacementX11, AWorkAreaTooSmallForThePanelCountsAsNone) {
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    for (const char* workArea : {"0,0,1,1", "0,0,20,20", "100,100,300,200"}) {
        SCOPED_TRACE(workArea);
        ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xprop"),
                                         {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
                                          QStringLiteral("32c"), QStringLiteral("-set"),
                                          QStringLiteral("_NET_WORKAREA"), QString::fromLatin1(workArea)})
                        .succeeded);
        ASSERT_TRUE(waitUntil([&] {
            return desktop.rootCardinals("_NET_WORKAREA").value(2) ==
                   QString::fromLatin1(workArea).section(QLatin1Char(','), 2, 2).toUInt();
        }));
        launch();
        ASSERT_TRUE(waitUntil([&] { return manager().isMainWindowVisible(); }));
        EXPECT_TRUE(desktop.waitShown(xcb_window_t(manager().window()->winId())))
            << "the panel was never mapped: " << placementRectText(manager().window()->geometry()).toStdString();

        QWidget* preferences = open(QStringLiteral("preferences"));
        ASSERT_NE(preferences, nullptr);
        EXPECT_EQ(preferences->size(), QSize(PreferencesWindow::windowWidth, PreferencesWindow::windowHeight));
        bool centred = false;
        const std::optional<QRect> frame = desktop.waitCentredIn(xcb_window_t(preferences->winId()), screen(), &centred);
        EXPECT_TRUE(centred) << placementRectText(frame.value_or(QRect())).toStdString();

        // The program takes its windows with it.
        app->appLifecycle()->applicationWillTerminate();
        app.reset();
    }
}

}  // namespace
