// No window of ours is larger than the screen's available area: on a small
// screen, or at QT_SCALE_FACTOR=2 on a 1280 x 800 screen (640 x 400 to Qt), a
// window that wants more gives way and its content scrolls; where a window
// fits, it keeps its size.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Views/Components/AccessibilityPermissionPromptPresenter.h"
#include "PermissionFlow/FlowApplications.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/WindowPresenter.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ModelContainer.h"
#include "PermissionFlow/PermissionFlowController.h"
#include "Platform/Windows/DisplayServer.h"
#include "Views/DebugWindow/DeveloperWindowScenes.h"
#include "Views/Preferences/InstalledApplicationChooser.h"
#include "Views/Preferences/PreferencesWindow.h"
#include "Views/Statistics/UsageWindow.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <optional>
#include <memory>

using pelutest::waitUntil;

namespace shelltest {

namespace {

// Writes a rectangle as "x,y,wxh", so a 640 by 400 area at the origin becomes "0,0,640x400".
// parseRect reads this form back in the parent process, so the two must change together. It holds
// no space, because the parent splits each line at spaces.
QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Shows the window, waits until it is up and prints where it stands.
bool report(const char* name, QWidget* window) {
    // A line of two words such as "panel missing" matches none of the forms the parent looks for.
    // The window is then absent from its maps, and the false returned here makes the exit code 1.
    if (!window) {
        std::printf("%s missing\n", name);
        return false;
    }
    if (!window->isVisible()) {
        window->show();
    }
    // The handle is null until the native window exists, so it is tested before isExposed. The
    // frame is read only after exposure, when showing has had its effect on size and position.
    if (!waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); })) {
        std::printf("%s not-shown\n", name);
        return false;
    }
    // The frame includes the window's decorations, while the size is the widget's own without
    // them. The parent expects exactly three words here, so a name must not contain a space.
    std::printf("%s frame=%s size=%dx%d\n", name, qPrintable(rectText(window->frameGeometry())), window->width(),
                window->height());
    return true;
}

// Whether `button` can be brought into view on the screen: directly, or by
// scrolling the scroll areas around it.
bool reachable(QWidget* button) {
    // Goes from the innermost scroll area outwards. An inner area moves the button first, and the
    // outer one then scrolls to where the button has ended up.
    for (QWidget* w = button->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(button, 0, 0);
        }
    }
    // Lets moves and layouts still waiting in the event queue happen before positions are
    // measured.
    QCoreApplication::processEvents();
    QWidget* window = button->window();
    const QRect shown(button->mapTo(window, QPoint(0, 0)), button->size());
    // The button must lie wholly inside the window and wholly on the screen. The second check is
    // needed because a window hanging over the screen's edge still contains its own buttons.
    bool visible = window->rect().contains(shown) &&
                   window->screen()->availableGeometry().contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    // Inside every scroll area's view too.
    for (QWidget* w = button->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // A button scrolled out of view can still lie within the window's rectangle, hidden
            // behind the scroll area's edge. Comparing it with the viewport, in the same window
            // coordinates, catches that.
            const QRect view(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
            visible = visible && view.contains(shown);
        }
    }
    return visible;
}

}  // namespace

// The helper: opens every window of ours on the screen it was given and
// prints each one's frame, then whether the buttons at the bottom of the
// preferences and the paste prompt can be reached.
int runWindowSizes(int argc, char** argv) {
    // Qt reads the platform and the scale factor when the application object is made, which is why
    // each scale needs a process of its own.
    QApplication app(argc, argv);
    // Becomes 1 as soon as one window fails to show, but the run goes on so that the output covers
    // the others too. Reachability does not change it: the parent judges that from the printed
    // lines.
    int result = 0;
    {
        PeluApp pelu(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        QScreen* screen = QGuiApplication::primaryScreen();
        std::printf("available=%s\n", qPrintable(rectText(screen->availableGeometry())));
        pelu.appLifecycle()->applicationDidFinishLaunching();
        MainWindowManager& manager = *Services::shared()->mainWindowManager;
        result |= report("panel", manager.window()) ? 0 : 1;

        PeluApp::openWindow(QStringLiteral("preferences"));
        // The cast gives null both when no window is found and when it is of another class. Either
        // is reported as missing, and the checks that need the window are skipped.
        auto* preferences = qobject_cast<PreferencesWindow*>(WindowPresenter::findWindow(QStringLiteral("preferences")));
        result |= report("preferences", preferences) ? 0 : 1;
        if (preferences) {
            // The tab is chosen before its button is measured, because reachable looks at geometry
            // alone and does not ask whether the button is visible.
            preferences->selectTab(PreferenceTab::ignoreRules);
            auto* add = preferences->findChild<QAbstractButton*>(QStringLiteral("IgnoreAppAdd"));
            // A button that is not found prints 0, just like one that cannot be reached.
            std::printf("preferences-add-application reachable=%d\n", add && reachable(add) ? 1 : 0);
            // The chooser has two owners in name, its parent and this pointer. The pointer deletes
            // it at the end of the block, while the preferences window still exists, and Qt then
            // removes it from the parent's children, so it is deleted once.
            std::unique_ptr<QDialog> chooser(new InstalledApplicationChooser({}, preferences));
            result |= report("application-chooser", chooser.get()) ? 0 : 1;
            auto* choose = chooser->findChild<QAbstractButton*>(QStringLiteral("ApplicationChooserAdd"));
            std::printf("application-chooser-add reachable=%d\n", choose && reachable(choose) ? 1 : 0);
        }

        PeluApp::openWindow(QStringLiteral("statistics"));
        result |= report("statistics", WindowPresenter::findWindow(QStringLiteral("statistics"))) ? 0 : 1;

        for (const char* id : {"debug", "database", "userdefaults", "cat-sprite-debug"}) {
            // Each developer window gets its own model container and is destroyed at the end of
            // its round, before the next one is made.
            std::unique_ptr<QWidget> window(
                DeveloperWindowScenes::make(QString::fromLatin1(id), ModelContainer::inMemory()));
            result |= report(id, window.get()) ? 0 : 1;
        }

        AccessibilityPermissionService::presentPostEventPermissionFlow(FlowApplications::ownApplicationURL(),
                                                                       QStringLiteral("en"));
        // The controller is fetched after the flow is presented and used only before the release
        // below. A null one is reported as a missing window.
        PermissionFlowController* guide = AccessibilityPermissionService::activePermissionFlowController();
        result |= report("permission-guide", guide ? guide->panel() : nullptr) ? 0 : 1;
        AccessibilityPermissionService::releasePermissionFlow();

        // The paste prompt is modal: looked at while it runs, then dismissed.
        AccessibilityPermissionPromptPresenter::setShownHook([&](AccessibilityPermissionPromptPresenter& prompt) {
            QDialog* window = prompt.window();
            result |= report("paste-prompt", window) ? 0 : 1;
            QAbstractButton* last = nullptr;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                // Picks the enabled button whose top edge is lowest in the window, the one a short
                // screen would cut off first. Of two at the same height, the first found stays.
                if (button->isEnabled() && (!last || button->mapTo(window, QPoint()).y() > last->mapTo(window, QPoint()).y())) {
                    last = button;
                }
            }
            std::printf("paste-prompt-bottom-button reachable=%d\n", last && reachable(last) ? 1 : 0);
            // Ends the dialog from inside the hook, so that nobody has to answer the modal prompt.
            window->reject();
        });
        AccessibilityPermissionPromptPresenter().runModal();
        // The hook captures the local result by reference, so it is removed before that variable
        // goes out of scope.
        AccessibilityPermissionPromptPresenter::setShownHook({});
        // Output to a pipe is buffered. Flushing here hands the lines to the parent before the
        // shutdown begins.
        std::fflush(stdout);
        pelu.appLifecycle()->applicationWillTerminate();
    }
    return result;
}

}  // namespace shelltest

namespace {

// Undoes rectText: "0,26,1280x694" becomes "0,26,1280,694" and then four numbers. The text is
// copied first because replace changes a string in place. With any other number of parts the
// result is a null rectangle, which no area contains.
QRect parseRect(const QString& text) {
    const QStringList parts = QString(text).replace(QLatin1Char('x'), QLatin1Char(',')).split(QLatin1Char(','));
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

// Runs the helper on one 1280 x 800 screen at the given scale; the frames by window.
struct WindowSizesRun {
    QRect available;
    QMap<QString, QRect> frames;
    QMap<QString, QSize> sizes;
    QMap<QString, bool> reachable;
    QString output;
    // Stays at -1 when the screen file cannot be written or the helper runs out of time, so the
    // tests stop at their first assertion and not on empty maps.
    int exitCode = -1;

    explicit WindowSizesRun(const char* scale) {
        QTemporaryDir folder;
        // The folder is removed when the constructor ends. That is late enough, as the constructor
        // waits for the helper to finish or kills it.
        const QString config = folder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing writes out what is buffered, so the helper finds the whole file when it starts.
        file.close();
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELU_SHELL_HELPER"), QStringLiteral("window-sizes"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        // The screen file keeps 1280 x 800 for both runs. A factor of 2 makes Qt report 640 x 400,
        // and a factor of 1 leaves it as it is.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        helper.setProcessEnvironment(environment);
        // Standard error goes straight to the test's own, so warnings show up in the log without
        // mixing into the lines parsed below.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same test executable again without arguments. Only the environment set above
        // tells the helper from an ordinary run.
        helper.start(QCoreApplication::applicationFilePath(), {});
        if (!waitUntil([&] { return helper.state() == QProcess::NotRunning; }, std::chrono::seconds(120))) {
            // The two minutes cover the whole run of the helper. A process that is still running
            // is killed and waited for, because it must have ended before the QProcess is
            // destroyed.
            helper.kill();
            helper.waitForFinished();
            return;
        }
        exitCode = helper.exitCode();
        output = QString::fromUtf8(helper.readAllStandardOutput());
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList words = line.split(QLatin1Char(' '));
            // Empty lines are skipped, so there is at least one word. The numbers passed to mid
            // are the lengths of the prefixes: 10 for "available=", 6 for "frame=" and 5 for
            // "size=".
            if (words[0].startsWith(QLatin1String("available="))) {
                available = parseRect(words[0].mid(10));
            } else if (words.size() == 3 && words[1].startsWith(QLatin1String("frame="))) {
                frames.insert(words[0], parseRect(words[1].mid(6)));
                // Puts an origin in front so that parseRect can read a bare size: "size=420x460"
                // becomes "0,0,420x460", of which only the 420 by 460 is kept.
                sizes.insert(words[0], parseRect(QStringLiteral("0,0,") + words[2].mid(5)).size());
            } else if (words.size() == 2 && words[1].startsWith(QLatin1String("reachable="))) {
                reachable.insert(words[0], words[1].endsWith(QLatin1Char('1')));
            }
        }
    }
};

// These are the names the helper passes to report. A window added to the helper is checked for fit
// only once its name is here as well.
const QStringList everyWindow{QStringLiteral("panel"),        QStringLiteral("preferences"),
                              QStringLiteral("application-chooser"), QStringLiteral("statistics"),
                              QStringLiteral("debug"),        QStringLiteral("database"),
                              QStringLiteral("userdefaults"), QStringLiteral("cat-sprite-debug"),
                              QStringLiteral("permission-guide"), QStringLiteral("paste-prompt")};

TEST(WindowSize, AtScaleTwoOnALaptopScreenEveryWindowFitsAndItsButtonsCanBeReached) {
    const WindowSizesRun run("2");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Shows that the scale factor and the screen file took effect. Without this, windows could fit
    // simply because the screen was larger than meant.
    ASSERT_EQ(run.available, QRect(0, 0, 640, 400)) << run.output.toStdString();
    for (const QString& name : everyWindow) {
        ASSERT_TRUE(run.frames.contains(name)) << name.toStdString() << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.available.contains(run.frames[name]))
            << name.toStdString() << " " << run.output.toStdString();
    }
    for (const QString& button : {QStringLiteral("preferences-add-application"),
                                  QStringLiteral("application-chooser-add"),
                                  QStringLiteral("paste-prompt-bottom-button")}) {
        // The map gives false for a name it does not hold, so a line that was never printed fails
        // like a button out of reach.
        EXPECT_TRUE(run.reachable.value(button)) << button.toStdString() << "\n" << run.output.toStdString();
    }
}

TEST(WindowSize, AtScaleOneTheWindowsKeepTheirSizes) {
    const WindowSizesRun run("1");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_EQ(run.available, QRect(0, 0, 1280, 800));
    // Compares the sizes without the frame, as the constants describe the window's own area.
    EXPECT_EQ(run.sizes.value(QStringLiteral("preferences")),
              QSize(PreferencesWindow::windowWidth, PreferencesWindow::windowHeight));
    EXPECT_EQ(run.sizes.value(QStringLiteral("statistics")), UsageWindow::defaultSize);
    EXPECT_EQ(run.sizes.value(QStringLiteral("application-chooser")), QSize(420, 460));
    for (const QString& name : everyWindow) {
        // For a window that was not reported, value gives a null rectangle. The available area
        // does not contain that, so the check fails here too.
        EXPECT_TRUE(run.available.contains(run.frames.value(name))) << name.toStdString();
    }
    // An exit code of 0 means the preferences were shown, so their two button lines are in the map
    // along with the prompt's.
    for (const auto& [button, reachable] : run.reachable.asKeyValueRange()) {
        EXPECT_TRUE(reachable) << button.toStdString();
    }
}

TEST(WindowSize, AWindowIsCutToTheRoomItHas) {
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
        // A frame no window manager gives, taken from a property another
        // client wrote: nothing overflows, and nothing is left.
        {QSize(1024, 760), QRect(0, 0, 1440, 900), QMargins(INT_MAX, INT_MAX, INT_MAX, INT_MAX), QSize(0, 0)},
        {QSize(1024, 760), QRect(0, 0, 1440, 900), QMargins(INT_MIN, INT_MIN, INT_MIN, INT_MIN), QSize(1024, 760)},
    };
    // The expected size is the wanted one, cut on each side to the available length less both
    // margins and never below zero. With 694 px of height and margins of 24 and 1, 669 remain of
    // the wanted 760; a width of 640 with margins of 2 and 2 leaves 636. Negative margins do not
    // make a window larger than wanted.
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPresenter::fittedSize(c.wanted, c.available, c.frame), c.expected)
            << c.available.width() << "x" << c.available.height();
    }
}

// The desktop's work area (one rectangle for the whole X screen, in device
// pixels) on one monitor: cut to it, in the monitor's device-independent
// pixels; none where it holds nothing sound for the current desktop.
TEST(WindowSize, TheWorkAreaIsCutToTheMonitorAndAnUnsoundOneGivesNone) {
    // The largest value a signed 32-bit number holds. Adding an origin to it no longer fits that
    // type, and the unsigned maximum below does not fit it at all.
    constexpr quint32 huge = std::numeric_limits<qint32>::max();
    constexpr quint32 largest = std::numeric_limits<quint32>::max();
    // Together the monitors make an X screen of 3200 x 1080. The right one is only 800 px high, so
    // a work area from 27 down to 1080 is cut there to 773 px.
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 800);
    // The right monitor at scale 2: Qt keeps its origin and halves its size.
    const QRect rightAtTwo(1920, 0, 640, 400);
    const struct {
        const char* what;
        // Four numbers for each desktop: x, y, width and height. Desktop 1 is therefore read from
        // the fifth number on, and a list of four has nothing for it.
        QList<quint32> workArea;
        quint32 desktop;
        QRect screen;
        // Device pixels for each device-independent pixel. The "no ratio" row expects 0 to give
        // the same rectangle as 1.
        qreal ratio;
        std::optional<QRect> expected;
    } cases[] = {
        {"bar on top, left", {0, 27, 3200, 1053}, 0, left, 1, QRect(0, 27, 1920, 1053)},
        {"bar on top, right", {0, 27, 3200, 1053}, 0, right, 1, QRect(1920, 27, 1280, 773)},
        {"scale 2, rounded inwards", {0, 27, 3200, 1053}, 0, rightAtTwo, 2, QRect(1920, 14, 640, 386)},
        {"second desktop", {0, 0, 3200, 1080, 0, 27, 3200, 1053}, 1, right, 1, QRect(1920, 27, 1280, 773)},
        {"empty", {0, 0, 0, 0}, 0, left, 1, std::nullopt},
        {"misses the monitor", {0, 27, 1920, 1053}, 0, right, 1, std::nullopt},
        {"off the screen", {6000, 6000, 200, 200}, 0, left, 1, std::nullopt},
        {"fewer desktops than the current one", {0, 27, 3200, 1053}, 1, left, 1, std::nullopt},
        {"a desktop past any list", {0, 27, 3200, 1053}, largest, left, 1, std::nullopt},
        {"no property", {}, 0, left, 1, std::nullopt},
        {"huge", {0, 0, huge, huge}, 0, right, 1, right},
        {"huge at scale 2", {0, 0, huge, huge}, 0, rightAtTwo, 2, rightAtTwo},
        {"huge origin", {huge, huge, huge, huge}, 0, right, 1, std::nullopt},
        {"largest values", {largest, largest, largest, largest}, 0, right, 2, std::nullopt},
        {"no ratio", {0, 27, 3200, 1053}, 0, left, 0, QRect(0, 27, 1920, 1053)},
        {"less than one pixel at scale 2", {0, 0, 3200, 1}, 0, rightAtTwo, 2, std::nullopt},
        // Too small to hold the panel or a window: no dock takes that much.
        {"one pixel", {0, 0, 1, 1}, 0, left, 1, std::nullopt},
        {"20 x 20", {0, 0, 20, 20}, 0, left, 1, std::nullopt},
        {"less than half the height", {0, 0, 1920, 539}, 0, left, 1, std::nullopt},
        {"less than half the width", {0, 0, 959, 1080}, 0, left, 1, std::nullopt},
        {"half of each", {480, 270, 960, 540}, 0, left, 1, QRect(480, 270, 960, 540)},
        {"half of each at scale 2", {1920, 0, 640, 400}, 0, rightAtTwo, 2, QRect(1920, 0, 320, 200)},
    };
    // At scale 2 the top edge of 27 px is 13.5 and is rounded inwards to 14, while the bottom edge
    // of 800 px is 400, which leaves 386. The limit is half the monitor on each side: 960 x 540 is
    // accepted on the left one, but a width of 959 or a height of 539 gives none.
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayServer::workAreaOnScreen(c.workArea, c.desktop, c.screen, c.ratio), c.expected) << c.what;
    }
}

// On this process's own screen, a window made larger than it comes back inside.
TEST(WindowSize, NoWindowIsLargerThanTheAvailableArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    std::unique_ptr<QWidget> statistics(PeluApp::makeSceneWindow(QStringLiteral("statistics")));
    // The case this is about: a window that wants more than the screen has.
    statistics->resize(statistics->maximumWidth(), available.height() + 200);
    // Makes sure that the window really is too tall before it is shown; otherwise the checks below
    // would prove nothing.
    ASSERT_GT(statistics->height(), available.height());
    std::unique_ptr<QWidget> preferences(PeluApp::makeSceneWindow(QStringLiteral("preferences")));
    AppState state;
    // The manager is given a pointer to the state, which is declared first and so is destroyed
    // after it.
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
        // Also checks the position, since a window of a fitting size can still hang over an edge.
        EXPECT_TRUE(available.contains(window->frameGeometry())) << name;
    }
    // The statistics window keeps the width it can have as its minimum.
    EXPECT_LE(statistics->minimumWidth(), available.width());
}

}  // namespace
