// Our windows with two monitors on one X screen (set as RandR monitors) under
// a real window manager with a bar reserved along the top: each window opens
// on the monitor the user works on, centred in that monitor's part of the
// work area; and a work area that another client set wrong hides nothing.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Workspace/X11Workspace.h"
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
#include "x11/Shell/PeluProcess.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

using pelutest::waitUntil;

namespace {

constexpr int kBarHeight = 27;
constexpr char kMonitorsShown[] = "👁️ 已显示主面板";
constexpr char kMonitorsHidden[] = "🙈 已隐藏主面板";

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool xrandr(const QStringList& arguments) {
    const pelutest::CommandResult result = pelutest::runCommand(QStringLiteral("xrandr"), arguments);
    if (!result.succeeded) {
        ADD_FAILURE() << "xrandr " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << result.errors.toStdString();
    }
    return result.succeeded;
}

bool setRootProperty(const char* name, const QString& values) {
    return pelutest::runCommand(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"),
                                                          QString::fromLatin1(name), QStringLiteral("32c"),
                                                          QStringLiteral("-set"), QString::fromLatin1(name), values})
        .succeeded;
}

// The first top-level window of another program titled exactly `title`.
std::optional<xcb_window_t> windowTitled(const QString& title) {
    const pelutest::CommandResult found = pelutest::runCommand(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    bool ok = false;
    const xcb_window_t window = QString::fromLatin1(found.output).section(QLatin1Char('\n'), 0, 0).trimmed().toUInt(&ok);
    return found.succeeded && ok ? std::optional<xcb_window_t>(window) : std::nullopt;
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

struct Monitor {
    QString name;
    QRect geometry;
};

// A desktop of openbox, a bar that reserves the top of the first monitor and
// the monitors a test sets on the X screen; all taken down again after.
struct MonitorsX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram bar;
    std::unique_ptr<PeluApp> app;
    shelltest::DesktopProbe desktop;
    QStringList monitorsSet;
    bool desktopSet = false;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        ASSERT_TRUE(pelutest::startOpenbox(windowManager));
        X11Workspace workspace;
        ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(30)));
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
            delete WindowPresenter::findWindow(id);
        }
        if (desktopSet) {
            setRootProperty("_NET_CURRENT_DESKTOP", QStringLiteral("0"));
        }
        for (const QString& name : monitorsSet) {
            xrandr({QStringLiteral("--delmonitor"), name});
        }
        if (!monitorsSet.isEmpty()) {
            waitUntil([] { return QGuiApplication::screens().size() == 1; });
        }
        bar.stop();
        windowManager.stop();
        LoginItem::setShared(nullptr);
    }

    // Splits the X screen into these monitors, left to right; the first holds
    // the X screen's one output.
    void setMonitors(const QList<Monitor>& monitors) {
        for (const Monitor& m : monitors) {
            const QRect g = m.geometry;
            // Sizes in millimetres at 96 dpi.
            const QString size = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(g.width())
                                     .arg(g.width() * 254 / 960)
                                     .arg(g.height())
                                     .arg(g.height() * 254 / 960)
                                     .arg(g.x())
                                     .arg(g.y());
            ASSERT_TRUE(xrandr({QStringLiteral("--setmonitor"), m.name, size,
                                monitorsSet.isEmpty() ? QStringLiteral("screen") : QStringLiteral("none")}));
            monitorsSet.append(m.name);
        }
        ASSERT_TRUE(waitUntil([&] {
            for (const Monitor& m : monitors) {
                QScreen* screen = screenNamed(m.name);
                if (!screen || screen->geometry() != m.geometry) {
                    return false;
                }
            }
            return QGuiApplication::screens().size() == monitors.size();
        })) << "Qt never saw the monitors";
    }

    // A tray host along the top of the first monitor that reserves its height.
    void reserveBar() {
        ASSERT_TRUE(bar.start(QStringLiteral("trayer"),
                              {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--SetPartialStrut"),
                               QStringLiteral("true"), QStringLiteral("--height"), QString::number(kBarHeight),
                               QStringLiteral("--monitor"), QStringLiteral("0")}));
        ASSERT_TRUE(waitUntil([&] { return desktop.workArea() && desktop.workArea()->y() == kBarHeight; },
                              std::chrono::seconds(30)));
    }

    // The part of the work area on this monitor.
    QRect workAreaOn(const Monitor& monitor) { return desktop.workArea().value_or(QRect()).intersected(monitor.geometry); }

    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    MainWindowManager& manager() { return *Services::shared()->mainWindowManager; }

    static void pointAt(const QPoint& point) {
        QCursor::setPos(point);
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == point; }));
    }

    // Opens the window as the panel's menu and Ctrl+comma do; it once it is up.
    static QWidget* open(const QString& id) {
        WindowPresenter::showWindow(id, [id] { PeluApp::openWindow(id); });
        QWidget* window = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            window = WindowPresenter::findWindow(id);
            return window && window->isVisible();
        }));
        return window;
    }

    // Waits until the window's whole frame stands centred in `area`; the
    // frame it has by then.
    std::optional<QRect> waitCentredIn(QWidget* window, const QRect& area, bool* centred) {
        return waitCentredOn(xcb_window_t(window->winId()), area, centred);
    }
    std::optional<QRect> waitCentredOn(xcb_window_t window, const QRect& area, bool* centred) {
        return desktop.waitCentredIn(window, area, centred);
    }
};

TEST_F(MonitorsX11, PreferencesOpenCentredOnThePanelsMonitorElseOnThePointers) {
    const Monitor left{QStringLiteral("LEFT"), QRect(0, 0, 760, 900)};
    const Monitor right{QStringLiteral("RIGHT"), QRect(760, 0, 680, 900)};
    setMonitors({left, right});
    reserveBar();

    // The panel shows where the pointer is; Preferences open on the panel's
    // monitor, though the pointer has gone to the other one meanwhile.
    pointAt(right.geometry.center());
    launch();
    ASSERT_TRUE(waitUntil([&] { return manager().isMainWindowVisible() && manager().window()->isVisible(); }));
    ASSERT_TRUE(right.geometry.contains(manager().window()->geometry()))
        << rectText(manager().window()->geometry()).toStdString();
    pointAt(left.geometry.center());
    QWidget* preferences = open(QStringLiteral("preferences"));
    ASSERT_NE(preferences, nullptr);
    bool centred = false;
    std::optional<QRect> frame = waitCentredIn(preferences, workAreaOn(right), &centred);
    ASSERT_TRUE(frame.has_value()) << "the window manager never framed the window";
    EXPECT_TRUE(centred) << "frame " << rectText(*frame).toStdString() << ", right's work area "
                         << rectText(workAreaOn(right)).toStdString();
    EXPECT_EQ(preferences->size(), QSize(PreferencesWindow::windowWidth, PreferencesWindow::windowHeight));

    // A second opening of the open window leaves it where it is.
    const QRect before = *frame;
    open(QStringLiteral("preferences"));
    EXPECT_EQ(desktop.outerFrame(xcb_window_t(preferences->winId())), before);

    // Closed, with the panel hidden: the next opening is on the pointer's
    // monitor, under the bar.
    preferences->close();
    manager().hide(false, true);
    ASSERT_TRUE(waitUntil([&] { return !manager().window()->isVisible(); }));
    preferences = open(QStringLiteral("preferences"));
    frame = waitCentredIn(preferences, workAreaOn(left), &centred);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(centred) << "frame " << rectText(*frame).toStdString() << ", left's work area "
                         << rectText(workAreaOn(left)).toStdString();
}

TEST_F(MonitorsX11, UsageStatisticsKeepTheirSizeOnTheLargerMonitorThatIsNotTheFirst) {
    const Monitor small{QStringLiteral("SMALL"), QRect(0, 0, 400, 900)};
    const Monitor large{QStringLiteral("LARGE"), QRect(400, 0, 1040, 900)};
    setMonitors({small, large});
    reserveBar();
    pointAt(large.geometry.center());
    QWidget* statistics = open(QStringLiteral("statistics"));
    ASSERT_NE(statistics, nullptr);
    bool centred = false;
    const std::optional<QRect> frame = waitCentredIn(statistics, workAreaOn(large), &centred);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(centred) << "frame " << rectText(*frame).toStdString() << ", the large monitor's work area "
                         << rectText(workAreaOn(large)).toStdString();
    EXPECT_EQ(statistics->size(), UsageWindow::defaultSize);
}

// Work areas another client may have set: empty, off the screen, for fewer
// desktops than the current one, and too large for any screen.
TEST_F(MonitorsX11, AWorkAreaSetWrongHidesNeitherThePanelNorPartOfPreferences) {
    const struct {
        const char* workArea;
        const char* currentDesktop;
    } cases[] = {
        {"0,0,0,0", "0"},
        {"6000,6000,200,200", "0"},
        {"0,0,1440,900", "1"},
        {"0,0,2147483647,2147483647", "0"},
        {"4294967295,4294967295,4294967295,4294967295", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workArea) + " desktop " + c.currentDesktop);
        ASSERT_TRUE(setRootProperty("_NET_WORKAREA", QString::fromLatin1(c.workArea)));
        desktopSet = true;
        ASSERT_TRUE(setRootProperty("_NET_CURRENT_DESKTOP", QString::fromLatin1(c.currentDesktop)));
        ASSERT_TRUE(waitUntil([&] {
            return desktop.rootCardinals("_NET_CURRENT_DESKTOP").value(0) ==
                   QString::fromLatin1(c.currentDesktop).toUInt();
        }));
        launch();
        ASSERT_TRUE(waitUntil([&] { return manager().isMainWindowVisible(); }));
        EXPECT_TRUE(desktop.waitShown(xcb_window_t(manager().window()->winId())))
            << "the panel was never mapped: " << rectText(manager().window()->geometry()).toStdString();

        QWidget* preferences = open(QStringLiteral("preferences"));
        ASSERT_NE(preferences, nullptr);
        std::optional<QRect> frame;
        EXPECT_TRUE(waitUntil([&] {
            frame = desktop.outerFrame(xcb_window_t(preferences->winId()));
            return frame.has_value();
        }));
        EXPECT_EQ(preferences->size(), QSize(PreferencesWindow::windowWidth, PreferencesWindow::windowHeight));
        EXPECT_TRUE(frame && QGuiApplication::primaryScreen()->geometry().contains(*frame))
            << rectText(frame.value_or(QRect())).toStdString();
        // Nobody changed what this case is about meanwhile.
        EXPECT_EQ(desktop.rootCardinals("_NET_WORKAREA").value(0),
                  QString::fromLatin1(c.workArea).section(QLatin1Char(','), 0, 0).toUInt());

        // The program takes its windows with it.
        app->appLifecycle()->applicationWillTerminate();
        app.reset();
    }
}

}  // namespace

// The program itself, as a user opens its windows: the keys and the window
// manager's own placement of a window it maps for the first time included.
// Preferences open from the panel with Ctrl+comma, each time centred on the
// monitor that holds the panel, the first opening too.
TEST_F(MonitorsX11, TheProgramOpensPreferencesCentredOnThePanelsMonitorEachTime) {
    ASSERT_TRUE(shelltest::PeluProcess::isBuilt());
    const Monitor left{QStringLiteral("LEFT"), QRect(0, 0, 760, 900)};
    const Monitor right{QStringLiteral("RIGHT"), QRect(760, 0, 680, 900)};
    setMonitors({left, right});
    reserveBar();

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    shelltest::PeluProcess pelu;
    pelu.useHome(home.path());
    for (const Monitor& monitor : {left, right}) {
        SCOPED_TRACE(monitor.name.toStdString());
        pointAt(monitor.geometry.center());
        const int shown = pelu.count(kMonitorsShown);
        if (!pelu.running()) {
            // A fresh start shows the panel where the pointer is.
            ASSERT_TRUE(pelu.start());
        } else {
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
        }
        ASSERT_TRUE(pelu.waitForLog(kMonitorsShown, shown + 1)) << pelu.log().constData();
        ASSERT_TRUE(pelu.waitForLog("MainWindow local shortcut monitor installed")) << pelu.log().constData();
        // Keys go to whichever window has the keyboard when the server takes
        // them. On a first show the panel gets the keyboard only once the
        // server has mapped it, a moment after the log says it is shown; like
        // a user, the test waits for that before it types.
        ASSERT_TRUE(pelu.waitForKeyboard()) << "the panel never took the keyboard\n" << pelu.log().constData();
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+comma")));

        std::optional<xcb_window_t> window;
        ASSERT_TRUE(waitUntil([&] { return (window = windowTitled(QStringLiteral("General"))).has_value(); }))
            << pelu.log().constData();
        bool centred = false;
        const std::optional<QRect> frame = waitCentredOn(*window, workAreaOn(monitor), &centred);
        ASSERT_TRUE(frame.has_value()) << "the window manager never framed Preferences";
        EXPECT_TRUE(centred) << "frame " << rectText(*frame).toStdString() << ", the work area "
                             << rectText(workAreaOn(monitor)).toStdString();
        // Closed as a user closes it (the window manager's Alt+F4), for the next opening.
        ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xdotool"),
                                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                          QString::number(*window)})
                        .succeeded);
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("alt+F4")));
        ASSERT_TRUE(waitUntil([&] { return !windowTitled(QStringLiteral("General")); }));
        if (monitor.name == left.name) {
            // The panel hid as Preferences came up; the next press shows it.
            ASSERT_TRUE(pelu.waitForLog(kMonitorsHidden)) << pelu.log().constData();
        }
    }
    pelu.stop();
}
