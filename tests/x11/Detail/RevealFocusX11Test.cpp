// Who keeps the keyboard when the panel hides: the window the user was in
// gets it back only while it is still the panel's. A file manager asked by
// "Show in File Manager" to show a file comes to the front with the keyboard
// under openbox, xfwm4 and marco, also where the window manager keeps its new
// window behind the one the user was in; only that new window, not the
// desktop it draws nor a window it had open before; any window that became
// active while the panel was up keeps the keyboard.
//
// The window manager hands the keyboard over while this program is busy for a
// moment, as a program under load is: Qt then learns late that its panel lost
// the keyboard, and still counts the panel as the focus window when it hides.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Views/Detail/ClipRecordDetailActionButton.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "support/ExternalCommand.h"
#include "support/PointerGesture.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Capture/FileManagerEnvironment.h"
#include "x11/Detail/RootWindowLog.h"
#include "x11/Shell/OtherClient.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

using pelutest::waitUntil;
using shelltest::OtherClient;

namespace {

// Waits without turning this process's event loop: what the X server and the
// bus send meanwhile stays queued, as for a program busy for a moment.
bool waitWithoutHandlingEvents(const std::function<bool()>& predicate,
                               std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The X server's and the window manager's word on the keyboard, asked on a
// connection of the test's own.
class Keyboard {
public:
    xcb_window_t focus() {
        auto* reply = xcb_get_input_focus_reply(x_.connection(), xcb_get_input_focus(x_.connection()), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return window;
    }
    xcb_window_t active() {
        auto* reply = xcb_get_property_reply(
            x_.connection(),
            xcb_get_property(x_.connection(), 0, x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return window;
    }
    // Whether the window manager stacks a window of `upper`'s client above
    // every window of `lower`'s.
    bool isAbove(xcb_window_t upper, xcb_window_t lower) {
        int upperAt = -1;
        int lowerAt = -1;
        const QList<xcb_window_t> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
        for (int i = 0; i < stacking.size(); ++i) {
            upperAt = sameClient(stacking[i], upper) ? i : upperAt;
            lowerAt = sameClient(stacking[i], lower) ? i : lowerAt;
        }
        return upperAt >= 0 && upperAt > lowerAt;
    }
    // The windows of the class (WM_CLASS) the window manager manages.
    QList<xcb_window_t> windowsOf(const char* windowClass) {
        QList<xcb_window_t> windows;
        for (const xcb_window_t window : rootWindows("_NET_CLIENT_LIST")) {
            auto* reply = xcb_get_property_reply(
                x_.connection(), xcb_get_property(x_.connection(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                nullptr);
            const QList<QByteArray> parts =
                reply ? QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply))
                            .split('\0')
                      : QList<QByteArray>();
            std::free(reply);
            if (parts.size() > 1 && qstricmp(parts.at(1).constData(), windowClass) == 0) {
                windows.append(window);
            }
        }
        return windows;
    }
    bool managesWindowOf(const char* windowClass) { return !windowsOf(windowClass).isEmpty(); }
    // Whether the window draws the desktop.
    bool isDesktop(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            x_.connection(),
            xcb_get_property(x_.connection(), 0, window, x_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
            nullptr);
        bool desktop = false;
        if (reply) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                desktop = desktop || types[i] == x_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
            }
        }
        std::free(reply);
        return desktop;
    }
    // What a file manager that drew the desktop leaves on the root window
    // once it has gone: its background, kept by the server for the next
    // program, and the name of its desktop window. A window manager started
    // next would otherwise find them.
    void forgetDesktop() {
        auto* reply = xcb_get_property_reply(
            x_.connection(),
            xcb_get_property(x_.connection(), 0, x_.root(), x_.atom("ESETROOT_PMAP_ID"), XCB_ATOM_PIXMAP, 0, 1),
            nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4) {
            xcb_kill_client(x_.connection(), *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply)));
        }
        std::free(reply);
        for (const char* property : {"ESETROOT_PMAP_ID", "_XROOTPMAP_ID", "CAJA_DESKTOP_WINDOW_ID"}) {
            x_.deleteProperty(x_.root(), property);
        }
        x_.sync();
    }
    // Whether the input focus is on the window or one inside it.
    bool focusIsIn(xcb_window_t window) {
        for (xcb_window_t at = focus(); at != XCB_WINDOW_NONE && at != x_.root(); at = x_.parentOf(at)) {
            if (at == window) {
                return true;
            }
        }
        return false;
    }
    // Whether both windows were made by the same client.
    bool sameClient(xcb_window_t a, xcb_window_t b) const {
        const quint32 clientMask = ~xcb_get_setup(x_.connection())->resource_id_mask;
        return a != XCB_WINDOW_NONE && b != XCB_WINDOW_NONE && (a & clientMask) == (b & clientMask);
    }
    // The client of `window` is the active one and has the input focus.
    bool isWith(xcb_window_t window) { return sameClient(active(), window) && sameClient(focus(), window); }

    // Asks the window manager to activate the window, as a pager or a taskbar does.
    void activate(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = x_.atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;  // from a pager
        message.data.data32[1] = XCB_CURRENT_TIME;
        sendToWindowManager(message);
    }

    // Returns once the window manager has handled what reached it before
    // (the focus events of a hand-back among them): it answers a request for
    // the frame extents of a window of ours.
    bool syncWithWindowManager() {
        const xcb_window_t probe = x_.createWindow(QRect(0, 0, 10, 10), false);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = x_.atom("_NET_REQUEST_FRAME_EXTENTS");
        sendToWindowManager(message);
        const xcb_atom_t extents = x_.atom("_NET_FRAME_EXTENTS");
        const bool answered = waitUntil([&] {
            auto* reply = xcb_get_property_reply(
                x_.connection(), xcb_get_property(x_.connection(), 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4),
                nullptr);
            const bool set = reply && xcb_get_property_value_length(reply) == 16;
            std::free(reply);
            return set;
        });
        x_.destroy(probe);
        return answered;
    }

private:
    QList<xcb_window_t> rootWindows(const char* property) {
        auto* reply = xcb_get_property_reply(
            x_.connection(),
            xcb_get_property(x_.connection(), 0, x_.root(), x_.atom(property), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        QList<xcb_window_t> windows;
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }

    void sendToWindowManager(const xcb_client_message_event_t& message) {
        xcb_send_event(x_.connection(), 0, x_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x_.connection());
    }

    OtherClient x_;
};

QString focusedWindowName() {
    return QString::fromUtf8(
        pelutest::runCommand(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .output.trimmed());
}

struct RevealingFileManager {
    const char* program;
    QStringList arguments;
    const char* windowClass;
    bool opensWindow;  // shows a window of its own as it starts
};

const RevealingFileManager revealingThunar{"thunar", {QStringLiteral("--daemon")}, "Thunar", false};
const RevealingFileManager revealingCaja{"caja", {QStringLiteral("--no-desktop")}, "Caja", true};

struct Desktop {
    const char* windowManager;
    QStringList arguments;
    RevealingFileManager fileManager;
    // The window manager lets the file manager's new window take the
    // keyboard from the panel at once; the others keep it behind the window
    // the user was in, or leave the keyboard with the panel.
    bool focusesNewWindows;
};

class RevealFocusX11 : public ::testing::Test {
protected:
    void SetUp() override {
        LoginItem::setShared(&loginItem_);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        SettingsStore::shared().setValue(SettingsKeys::hasSeededSampleData, true);
    }
    void TearDown() override {
        if (app_) {
            app_->appLifecycle()->applicationWillTerminate();
        }
        app_.reset();
        fileManager_.stop();
        keyboard_.forgetDesktop();
        for (pelutest::BackgroundProgram& terminal : terminals_) {
            terminal.stop();
        }
        windowManager_.stop();
        SettingsStore::shared().remove(SettingsKeys::hasSeededSampleData);
        LoginItem::setShared(nullptr);
    }

    // Openbox, or another window manager once it frames windows.
    bool startWindowManager(const QString& program, const QStringList& arguments) {
        windowManager_.stop();
        if (program == QLatin1String("openbox")) {
            if (!pelutest::startOpenbox(windowManager_, arguments)) {
                return false;
            }
        } else if (!windowManager_.start(program, arguments)) {
            return false;
        }
        return waitUntil([&] { return workspace_.hasWindowManager(); }, std::chrono::seconds(60)) &&
               keyboard_.syncWithWindowManager();
    }

    // An xterm titled `title`, active and holding the keyboard; its window.
    xcb_window_t openTerminal(pelutest::BackgroundProgram& terminal, const QString& title) {
        if (!terminal.start(QStringLiteral("xterm"), {QStringLiteral("-title"), title})) {
            return XCB_WINDOW_NONE;
        }
        xcb_window_t window = XCB_WINDOW_NONE;
        waitUntil(
            [&] {
                window = keyboard_.active();
                return focusedWindowName() == title && keyboard_.isWith(window);
            },
            std::chrono::seconds(60));
        return focusedWindowName() == title ? window : xcb_window_t(XCB_WINDOW_NONE);
    }

    // An image file in a folder of its own.
    QString writePicture() {
        const QString folder = QDir(root_.path()).canonicalPath() + QStringLiteral("/shown");
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder + QStringLiteral("/picture.png");
        return QDir().mkpath(folder) && image.save(path) ? path : QString();
    }

    // Pelu, started from login with its panel hidden, holding one files clip.
    void launchWithFile(const QString& path) {
        loginItem_.fromLoginItem = true;
        app_ = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        services().clipRecordStorageService
            ->addFiles({QStringLiteral("Files"), QStringLiteral("org.example.files")}, {QUrl::fromLocalFile(path)})
            .waitForFinished();
        app_->appLifecycle()->applicationDidFinishLaunching();
    }

    // Opens the panel with its shortcut, as the user does; it has the
    // keyboard and the clip selected.
    bool openPanel() {
        return pelutest::pressKeys(QStringLiteral("super+shift+v")) &&
               waitUntil([&] {
                   return manager().isMainWindowVisible() && manager().window()->isKeyWindow() &&
                          !manager().isAnimating() && services().appState->selectedClipRecord();
               });
    }

    static ClipRecordDetailActionButton* actionButton() {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* button = qobject_cast<ClipRecordDetailActionButton*>(widget);
                button && button->isVisible() && button->window()->windowHandle() &&
                button->window()->windowHandle()->isExposed()) {
                return button;
            }
        }
        return nullptr;
    }

    // Starts the file manager, in a home of its own, and returns once it
    // serves the bus (and has shown its first window, where it opens one;
    // that window may come up behind others).
    bool startFileManager(const RevealingFileManager& manager) {
        const std::optional<QStringList> environment =
            capturetest::fileManagerEnvironment(root_.filePath(QLatin1String(manager.program)));
        return environment &&
               fileManager_.start(QStringLiteral("env"),
                                  *environment + QStringList{QLatin1String(manager.program)} + manager.arguments) &&
               waitUntil(
                   [&] {
                       return bus()->isServiceRegistered(fileManagerService()) &&
                              (!manager.opensWindow || keyboard_.managesWindowOf(manager.windowClass));
                   },
                   std::chrono::seconds(60));
    }
    bool stopFileManager() {
        fileManager_.stop();
        return waitUntil([&] { return !bus()->isServiceRegistered(fileManagerService()); }, std::chrono::seconds(60));
    }

    // From the xterm, as the user does: the panel's shortcut, Space on the
    // card, a click on "Show in File Manager".
    bool clickShowInFileManager() {
        if (!openPanel() || !pelutest::pressKeys(QStringLiteral("space")) ||
            !waitUntil([] { return actionButton() != nullptr; })) {
            return false;
        }
        ClipRecordDetailActionButton* button = actionButton();
        pelutest::PointerGesture click;
        click.moveTo(button->mapToGlobal(button->rect().center())).press().release();
        return click.run();
    }

    // Whether the file manager's window is the active one, above `below`,
    // and has the keyboard.
    bool fileManagerHasIt(const RevealingFileManager& manager, xcb_window_t below) {
        const std::optional<RunningApplication> front = workspace_.frontmostApplication();
        return front && front->windowClass.compare(QLatin1String(manager.windowClass), Qt::CaseInsensitive) == 0 &&
               keyboard_.isWith(front->window) && keyboard_.isAbove(front->window, below);
    }

    static bool installed(const char* program) {
        return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
    }

    // One row of the table below: the window manager and the file manager
    // started, "Show in File Manager" clicked from an xterm.
    void showInFileManagerUnder(const Desktop& desktop) {
        const RevealingFileManager& manager = desktop.fileManager;
        ASSERT_TRUE(startWindowManager(QLatin1String(desktop.windowManager), desktop.arguments));
        ASSERT_TRUE(startFileManager(manager));
        pelutest::BackgroundProgram& terminal = terminals_[0];
        terminal.stop();
        const xcb_window_t target = openTerminal(terminal, QStringLiteral("typing here"));
        ASSERT_NE(target, XCB_WINDOW_NONE) << qPrintable(focusedWindowName());
        ASSERT_TRUE(clickShowInFileManager());

        const auto hasIt = [&] { return fileManagerHasIt(manager, target); };
        if (desktop.focusesNewWindows) {
            // It takes the keyboard before this process hears back from it.
            ASSERT_TRUE(waitWithoutHandlingEvents(hasIt)) << qPrintable(focusedWindowName());
        }
        ASSERT_TRUE(panelGone());
        EXPECT_TRUE(waitUntil(hasIt)) << "active: " << qPrintable(focusedWindowName());
        ASSERT_TRUE(keyboard_.syncWithWindowManager());
        EXPECT_TRUE(hasIt()) << "active: " << qPrintable(focusedWindowName());
        EXPECT_FALSE(keyboard_.sameClient(keyboard_.focus(), target)) << "the xterm has the keyboard again";
    }

    static QDBusConnectionInterface* bus() { return QDBusConnection::sessionBus().interface(); }
    static QString fileManagerService() { return QStringLiteral("org.freedesktop.FileManager1"); }

    // Pelu's own windows and whatever else it counts as having the keyboard
    // are no longer in the way once the panel is off screen.
    bool panelGone() { return waitUntil([&] { return !manager().isMainWindowVisible() && !manager().window()->isVisible(); }); }

    Services& services() { return *Services::shared(); }
    MainWindowManager& manager() { return *services().mainWindowManager; }

    FakeLoginItem loginItem_;
    X11Workspace workspace_;
    Keyboard keyboard_;
    pelutest::BackgroundProgram windowManager_;
    pelutest::BackgroundProgram fileManager_;
    pelutest::BackgroundProgram terminals_[2];
    std::unique_ptr<PeluApp> app_;
    QTemporaryDir root_;
};

// The user is in an xterm, opens the panel, presses Space on a copied image
// file's card and clicks "Show in File Manager". The file manager shows the
// file; once the panel has hidden, the file manager's window is the active
// one, above the xterm, and has the keyboard, and keeps it. Under openbox it
// takes the keyboard before the panel hides; xfwm4 leaves the keyboard with
// the panel, marco puts the window behind the xterm. Every pair whose
// programs are installed is tried.
TEST_F(RevealFocusX11, TheFileManagerComesForwardWithTheKeyboardAfterShowInFileManager) {
    const QList<Desktop> desktops = {
        {"openbox", {QStringLiteral("--sm-disable")}, revealingThunar, true},
        {"openbox", {QStringLiteral("--sm-disable")}, revealingCaja, true},
        {"xfwm4", {QStringLiteral("--compositor=off")}, revealingThunar, false},
        {"marco", {QStringLiteral("--sm-disable"), QStringLiteral("--no-composite")}, revealingCaja, false},
        {"marco", {QStringLiteral("--sm-disable"), QStringLiteral("--no-composite")}, revealingThunar, false},
    };
    const QString picture = writePicture();
    ASSERT_FALSE(picture.isEmpty());
    launchWithFile(picture);

    int tried = 0;
    for (const Desktop& desktop : desktops) {
        const RevealingFileManager& manager = desktop.fileManager;
        const std::string name = std::string(desktop.windowManager) + " with " + manager.program;
        if (!installed(desktop.windowManager) || !installed(manager.program)) {
            std::cout << "[ NOT RUN  ] " << name << ": not installed\n";
            continue;
        }
        SCOPED_TRACE(name);
        ++tried;
        showInFileManagerUnder(desktop);
        EXPECT_TRUE(stopFileManager());
    }
    ASSERT_GT(tried, 0) << "neither thunar nor caja is installed (scripts/install-deps.sh installs them)";
}

// MATE as it starts: caja draws the desktop and has a window open on another
// folder. "Show in File Manager" from an xterm: caja's new window, which
// marco maps behind the xterm, comes forward with the keyboard; the desktop
// and the window that was open are never activated, and the window that was
// open never rises above the xterm.
TEST_F(RevealFocusX11, OnlyTheFileManagersNewWindowComesForward) {
    if (!installed("marco") || !installed("caja")) {
        GTEST_SKIP() << "marco or caja is not installed";
    }
    const QString picture = writePicture();
    ASSERT_FALSE(picture.isEmpty());
    launchWithFile(picture);
    ASSERT_TRUE(startWindowManager(QStringLiteral("marco"),
                                   {QStringLiteral("--sm-disable"), QStringLiteral("--no-composite")}));
    const RevealingFileManager drawingTheDesktop{"caja", {QStringLiteral("--force-desktop")}, "Caja", true};
    ASSERT_TRUE(startFileManager(drawingTheDesktop));
    xcb_window_t desktop = XCB_WINDOW_NONE;
    xcb_window_t earlier = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const xcb_window_t window : keyboard_.windowsOf("Caja")) {
                (keyboard_.isDesktop(window) ? desktop : earlier) = window;
            }
            return desktop != XCB_WINDOW_NONE && earlier != XCB_WINDOW_NONE;
        },
        std::chrono::seconds(60)));
    const xcb_window_t target = openTerminal(terminals_[0], QStringLiteral("typing here"));
    ASSERT_NE(target, XCB_WINDOW_NONE) << qPrintable(focusedWindowName());

    const detailtest::RootWindowLog log;
    ASSERT_TRUE(clickShowInFileManager());
    ASSERT_TRUE(panelGone());
    xcb_window_t shown = XCB_WINDOW_NONE;
    const auto newWindowHasIt = [&] {
        for (const xcb_window_t window : keyboard_.windowsOf("Caja")) {
            shown = window != desktop && window != earlier ? window : shown;
        }
        return shown != XCB_WINDOW_NONE && keyboard_.active() == shown && keyboard_.focusIsIn(shown);
    };
    EXPECT_TRUE(waitUntil(newWindowHasIt)) << "active: " << qPrintable(focusedWindowName());
    ASSERT_TRUE(keyboard_.syncWithWindowManager());
    EXPECT_TRUE(newWindowHasIt()) << "active: " << qPrintable(focusedWindowName());
    EXPECT_FALSE(log.activeWindows().contains(desktop)) << "the desktop was activated";
    EXPECT_FALSE(log.activeWindows().contains(earlier)) << "the window open before was activated";
    EXPECT_FALSE(log.wasEverAbove(earlier, target)) << "the window open before was raised over the xterm";
}

// Any hide: a window that became active while the panel was up keeps the
// keyboard; without one, the keyboard goes back to where the user was.
TEST_F(RevealFocusX11, AHideHandsTheKeyboardBackOnlyWhileItIsThePanels) {
    ASSERT_TRUE(startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}));
    const QString picture = writePicture();
    ASSERT_FALSE(picture.isEmpty());
    launchWithFile(picture);
    const xcb_window_t other = openTerminal(terminals_[1], QStringLiteral("other window"));
    ASSERT_NE(other, XCB_WINDOW_NONE);
    const xcb_window_t target = openTerminal(terminals_[0], QStringLiteral("typing here"));
    ASSERT_NE(target, XCB_WINDOW_NONE);

    // Nobody else took it: back to the xterm the user was typing in.
    ASSERT_TRUE(openPanel());
    manager().hide(false, true);
    ASSERT_TRUE(keyboard_.syncWithWindowManager());
    EXPECT_TRUE(waitUntil([&] { return keyboard_.isWith(target); })) << qPrintable(focusedWindowName());

    // The other xterm is activated (as by a pager or a taskbar) while the
    // panel is up, and the panel hides right after.
    ASSERT_TRUE(openPanel());
    keyboard_.activate(other);
    ASSERT_TRUE(waitWithoutHandlingEvents([&] { return keyboard_.isWith(other); })) << qPrintable(focusedWindowName());
    manager().hide(false, true);
    ASSERT_TRUE(panelGone());
    ASSERT_TRUE(keyboard_.syncWithWindowManager());
    EXPECT_TRUE(keyboard_.isWith(other)) << "active: " << qPrintable(focusedWindowName());
}

}  // namespace
