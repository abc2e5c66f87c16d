// LXTerminal beside MATE's window manager and settings daemon, whose
// clipboard manager takes over what a quitting program copied. As its window
// closes, the terminal (VTE, as in MATE's, Xfce's and GNOME's terminals)
// takes the clipboard once more with the line it copied, and the manager
// takes it over right after: the copy is still one clip, one counted copy
// and one copy sound, however the terminal is closed. Copying the same line
// again while the terminal is open is a second clip.
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Services/Capture/SoundEffectService.h"
#include "support/DisplaySnapshot.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Capture/TerminalSelection.h"
#include "x11/Capture/X11CaptureRoad.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;
using capturetest::CountedCopySounds;
using capturetest::X11Capture;
using capturetest::copyEvents;
using capturetest::primarySelection;
using capturetest::programInstalled;
using capturetest::selectLineAt;
using pelutest::waitUntil;

namespace {

bool clipboardManagerRuns() {
    XcbConnection x;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(x.raw(), xcb_get_selection_owner(x.raw(), x.atom("CLIPBOARD_MANAGER")), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

// The texts of the clips kept, newest first, their bytes beyond plain ones as %XX.
std::string clipTexts(X11Capture& capture) {
    QStringList texts;
    for (const ClipRecord& clip : capture.queries.history()) {
        texts.append(QString::fromLatin1(clip.text.value_or(QString()).toUtf8().toPercentEncoding(" -")));
    }
    return texts.join(QStringLiteral(", ")).toStdString();
}

// Holds a process still until destroyed.
class Paused {
public:
    explicit Paused(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~Paused() { resume(); }
    void resume() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

struct Round {
    const char* closedBy;
    std::function<bool()> close;
    int copies;
    // The manager is held while the terminal closes, until the monitor has
    // read what the terminal took the clipboard with: a busy manager's pace.
    bool slowManager;
};

}  // namespace

TEST(CaptureX11Terminal, CopyingInLxterminalThenClosingItGivesOneClipBesideMatesClipboardManager) {
    const pelutest::FailureSnapshots snapshots;
    for (const char* program : {"lxterminal", "marco", "mate-settings-daemon"}) {
        if (!programInstalled(QString::fromLatin1(program))) {
            GTEST_SKIP() << program << " is not installed";
        }
    }
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(windowManager.start(QStringLiteral("marco"), {QStringLiteral("--no-composite")}));
    auto* workspace = dynamic_cast<X11Workspace*>(&Workspace::shared());
    ASSERT_TRUE(workspace && waitUntil([&] { return workspace->hasWindowManager(); }, 60s)) << "marco did not start";
    pelutest::BackgroundProgram settingsDaemon;
    ASSERT_TRUE(settingsDaemon.start(QStringLiteral("mate-settings-daemon"), {}));
    ASSERT_TRUE(waitUntil(clipboardManagerRuns, 60s)) << "the MATE settings daemon's clipboard manager did not start";

    CountedCopySounds sounds;
    X11Capture capture;
    SoundEffectService sound;
    capture.startMonitor();
    capture.monitor->setSoundEffectService(&sound);
    Clipboard& clipboard = Clipboard::general();

    const auto altF4 = [] { return pelutest::pressKeys(QStringLiteral("alt+F4")); };
    const auto exitTyped = [] {
        return pelutest::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                                  QStringLiteral("exit")}) &&
               pelutest::pressKeys(QStringLiteral("Return"));
    };
    const auto controlShiftQ = [] { return pelutest::pressKeys(QStringLiteral("ctrl+shift+q")); };
    const Round rounds[] = {
        {"Alt+F4, the window manager's close", altF4, 1, true},
        {"Alt+F4, the window manager's close", altF4, 2, false},
        {"exit typed in the shell", exitTyped, 1, true},
        {"exit typed in the shell", exitTyped, 2, false},
        {"Ctrl+Shift+Q", controlShiftQ, 1, true},
        {"Ctrl+Shift+Q", controlShiftQ, 2, false},
    };
    int number = 0;
    for (const Round& round : rounds) {
        ++number;
        const std::string name = std::string(round.closedBy) + ", copied " + std::to_string(round.copies) + "x" +
                                 (round.slowManager ? ", slow manager" : "");
        const QByteArray line = "pelu-terminal-line-" + QByteArray::number(number);
        const qsizetype clipsBefore = capture.queries.historyCount();
        const qsizetype copiesBefore = copyEvents(*capture.container);
        const int soundsBefore = InMemorySoundPlayer::playRequests;
        QTemporaryDir folder;
        const QString ready = folder.filePath(QStringLiteral("ready"));
        QProcess terminal;
        terminal.start(QStringLiteral("lxterminal"), {QStringLiteral("--no-remote"), QStringLiteral("--geometry=80x24"),
                                                      QStringLiteral("-e"), capturetest::TerminalShells::command(line, ready)});
        // Its screen full of the line, then in front and holding the keyboard.
        const bool linesShown = waitUntil([&] { return terminal.state() == QProcess::NotRunning || QFileInfo::exists(ready); },
                                          capturetest::terminalStartBound);
        if (terminal.state() == QProcess::NotRunning && !QFileInfo::exists(ready)) {
            GTEST_SKIP() << "lxterminal could not start: " << terminal.errorString().toStdString() << " "
                         << terminal.readAllStandardError().toStdString();
        }
        ASSERT_TRUE(linesShown) << name << ": the terminal's command did not show its lines";
        const bool shown = waitUntil(
            [&] {
                const std::optional<RunningApplication> front = Workspace::shared().frontmostApplication();
                const std::optional<RunningApplication> focus = Workspace::shared().keyboardFocusApplication();
                return terminal.state() == QProcess::NotRunning ||
                       (front && front->pid == terminal.processId() && focus && focus->pid == front->pid);
            },
            60s);
        ASSERT_TRUE(shown) << name << ": the terminal's window never came to the front";
        const quint32 window = Workspace::shared().activeWindow();
        ASSERT_TRUE(waitUntil([&] { return selectLineAt(window, 120, 150) && primarySelection() == line; }, 60s))
            << name << ": the line could not be selected";

        for (int copy = 0; copy < round.copies; ++copy) {
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+c"))) << name;
            ASSERT_TRUE(capture.waitForClips(int(clipsBefore) + copy + 1))
                << name << ": copy " << copy + 1 << " was not kept";
            ASSERT_TRUE(capture.currentChangeHandled()) << name;
        }
        // The line is copied with its end.
        EXPECT_EQ(capture.newest().text, QString::fromLatin1(line + '\n')) << name;

        const qint64 beforeClose = clipboard.changeCount();
        std::optional<Paused> manager;
        if (round.slowManager) {
            manager.emplace(settingsDaemon.pid());
        }
        ASSERT_TRUE(round.close()) << name;
        if (manager) {
            // The terminal waits for the manager (GTK gives it ten seconds),
            // serving the clipboard meanwhile.
            ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() > beforeClose; }, 60s)) << name;
            ASSERT_TRUE(capture.currentChangeHandled()) << name;
            manager->resume();
        }
        ASSERT_TRUE(waitUntil([&] { return terminal.state() == QProcess::NotRunning; }, 60s))
            << name << ": the terminal did not close";
        if (terminal.exitStatus() == QProcess::CrashExit) {
            // LXTerminal 0.4 now and then crashes as it closes its window
            // through Ctrl+Shift+Q, after taking the clipboard again but
            // before handing it to the manager: the clipboard is left empty.
            ASSERT_TRUE(waitUntil([&] { return clipboard.ownerWindow() == 0; }, 60s)) << name;
        } else {
            ASSERT_TRUE(waitUntil([&] { return clipboard.ownerIsClipboardManager(); }, 60s))
                << name << ": the clipboard manager did not take the line over (it "
                << (clipboardManagerRuns() ? "runs" : "is gone") << ")";
            // The manager reads what it takes over from the terminal while
            // that quits, and may come away with nothing: the copy is then
            // lost to the desktop, not to Pelu, which keeps it all the same.
            const QByteArray held = capturetest::readWithXclip(QStringLiteral("UTF8_STRING"));
            if (held.isEmpty()) {
                std::printf("%s: the clipboard manager took over nothing (it offers: %s); Pelu's clip is checked\n",
                            name.c_str(), capturetest::readWithXclip(QStringLiteral("TARGETS")).simplified().constData());
            } else {
                EXPECT_EQ(held, line + '\n') << name;
            }
        }
        ASSERT_TRUE(capture.currentChangeHandled()) << name;
        // Pelu kept the line, whatever the desktop did with it.
        EXPECT_EQ(capture.newest().text, QString::fromLatin1(line + '\n')) << name << ": " << clipTexts(capture);
        EXPECT_EQ(capture.queries.historyCount() - clipsBefore, round.copies) << name << ": " << clipTexts(capture);
        EXPECT_EQ(copyEvents(*capture.container) - copiesBefore, round.copies) << name;
        EXPECT_EQ(InMemorySoundPlayer::playRequests - soundsBefore, round.copies) << name;
    }
}
