// Real programs under MATE's window manager. A VTE terminal (LXTerminal,
// MATE's, Xfce's) takes the clipboard once more with what a tab copied as
// that tab closes, its window staying open: the copy is still one clip, one
// counted copy and one copy sound, also when the user selected something else
// in between, in another program or in another tab. The same line selected
// and copied again, in the same tab or in another, is a new clip. Mousepad
// keeps all its windows in one program and never takes the clipboard again
// by itself: the same text copied again in its second window, after the
// first one closed, is a new clip.
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Services/Capture/SoundEffectService.h"
#include "support/DisplaySnapshot.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Capture/TerminalSelection.h"
#include "x11/Capture/X11CaptureRoad.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

bool typeWords(const QString& text) {
    return pelutest::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

bool windowStillExists(quint32 window) {
    return pelutest::xdotool({QStringLiteral("getwindowname"), QString::number(window)});
}

// The window in front, once it is one of the program's that holds the
// keyboard, still exists and `accept` takes it; 0 when that never comes. A
// terminal starting on a loaded machine may show a first window and put
// another in its place: the active window named may be gone by now.
quint32 frontWindowOfProgram(pid_t pid, const std::function<bool(quint32)>& accept = [](quint32) { return true; }) {
    quint32 window = 0;
    waitUntil(
        [&] {
            const std::optional<RunningApplication> front = Workspace::shared().frontmostApplication();
            const std::optional<RunningApplication> focus = Workspace::shared().keyboardFocusApplication();
            const quint32 active = Workspace::shared().activeWindow();
            if (front && front->pid == pid && focus && focus->pid == pid && active != 0 && accept(active) &&
                windowStillExists(active)) {
                window = active;
                return true;
            }
            return false;
        },
        60s);
    return window;
}

// Marco, as on a MATE desktop, and the capture road with counted copy sounds.
class CaptureX11SecondTabOrWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!programInstalled(QStringLiteral("marco"))) {
            GTEST_SKIP() << "marco is not installed";
        }
        ASSERT_TRUE(windowManager.start(QStringLiteral("marco"), {QStringLiteral("--no-composite")}));
        auto* workspace = dynamic_cast<X11Workspace*>(&Workspace::shared());
        ASSERT_TRUE(workspace && waitUntil([&] { return workspace->hasWindowManager(); }, 60s)) << "marco did not start";
        capture.startMonitor();
        capture.monitor->setSoundEffectService(&sound);
    }

    // Clips, counted copies and copy sounds since `since`.
    struct Counts {
        qsizetype clips = 0;
        qsizetype copies = 0;
        int sounds = 0;
    };
    Counts counts() {
        return {capture.queries.historyCount(), copyEvents(*capture.container), InMemorySoundPlayer::playRequests};
    }
    void expectMore(const Counts& since, int more, const std::string& name) {
        const Counts now = counts();
        EXPECT_EQ(now.clips - since.clips, more) << name;
        EXPECT_EQ(now.copies - since.copies, more) << name;
        EXPECT_EQ(now.sounds - since.sounds, more) << name;
    }

    const pelutest::FailureSnapshots snapshots;
    pelutest::BackgroundProgram windowManager;
    CountedCopySounds sounds;
    X11Capture capture;
    SoundEffectService sound;
};

struct TabbedTerminal {
    QString program;
    QStringList ownInstance;  // the option that keeps it from handing the window to a running one
};

// Starts `program` (a terminal, with the argument that makes it a process of
// its own) showing `line` a hundred times, then a shell; `ready` exists once
// the lines are shown. Its shells tell `shells` when they start.
bool startTerminalShowing(pelutest::BackgroundProgram& process, const capturetest::TerminalShells& shells,
                          const QString& program, const QStringList& ownInstance, const QByteArray& line,
                          const QString& ready) {
    return process.start(QStringLiteral("env"), shells.environment() << program
                                                    << ownInstance << QStringLiteral("--geometry=80x24")
                                                    << QStringLiteral("-e")
                                                    << capturetest::TerminalShells::command(line, ready));
}

// Opens a second tab in the terminal in front, and returns once the shell in
// it has started and the tab is shown: a click on it selects no line of the
// first. Keys typed before its shell started could go nowhere.
bool openSecondTab(const capturetest::TerminalShells& shells, quint32 window, const QByteArray& firstLine) {
    const qsizetype before = shells.started();
    return pelutest::pressKeys(QStringLiteral("ctrl+shift+t")) &&
           waitUntil([&] { return shells.started() > before; }, capturetest::terminalStartBound) &&
           waitUntil([&] { return selectLineAt(window, 120, 150) && primarySelection() != firstLine; }, 60s);
}

}  // namespace

TEST_F(CaptureX11SecondTabOrWindow, CopyingInATerminalTabThenClosingThatTabGivesOneClip) {
    const TabbedTerminal terminals[] = {
        {QStringLiteral("lxterminal"), {QStringLiteral("--no-remote")}},
        {QStringLiteral("mate-terminal"), {QStringLiteral("--disable-factory")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("--disable-server")}},
    };
    Clipboard& clipboard = Clipboard::general();
    int tested = 0;
    for (const TabbedTerminal& terminal : terminals) {
        if (!programInstalled(terminal.program)) {
            continue;
        }
        ++tested;
        const std::string name = terminal.program.toStdString();
        const QByteArray line = "pelu-tab-line-" + terminal.program.toLatin1();
        QTemporaryDir folder;
        const QString ready = folder.filePath(QStringLiteral("ready"));
        const capturetest::TerminalShells shells;
        pelutest::BackgroundProgram process;
        ASSERT_TRUE(startTerminalShowing(process, shells, terminal.program, terminal.ownInstance, line, ready)) << name;
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(ready); }, capturetest::terminalStartBound))
            << name << ": the terminal's command did not show its lines";
        ASSERT_NE(frontWindowOfProgram(process.pid()), 0u) << name << ": the terminal's window never came to the front";
        // Its window once the shell in it runs, which is the one it keeps.
        const quint32 window = frontWindowOfProgram(process.pid());
        ASSERT_NE(window, 0u) << name << ": the terminal's window is gone";

        // A second tab, in front once a click there selects no line of the first.
        ASSERT_TRUE(openSecondTab(shells, window, line))
            << name << ": no second tab came (shells started: " << shells.started()
            << ", selected: " << primarySelection().toStdString()
            << "; window " << window << (windowStillExists(window) ? " exists" : " is gone") << ", active "
            << Workspace::shared().activeWindow() << ")";
        // Back to the first, its line selected.
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+Page_Up"))) << name;
        ASSERT_TRUE(waitUntil([&] { return selectLineAt(window, 120, 150) && primarySelection() == line; }, 60s))
            << name << ": the line of the first tab could not be selected";

        const Counts before = counts();
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+c"))) << name;
        ASSERT_TRUE(capture.waitForClips(int(before.clips) + 1)) << name << ": the copy was not kept";
        ASSERT_TRUE(capture.currentChangeHandled()) << name;
        EXPECT_EQ(capture.newest().text, QString::fromLatin1(line + '\n')) << name;

        // The first tab closes; the window stays with the second.
        const qint64 beforeClose = clipboard.changeCount();
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+w"))) << name;
        ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() > beforeClose; }, 60s))
            << name << ": the terminal did not take the clipboard again as the tab closed";
        ASSERT_TRUE(capture.currentChangeHandled()) << name;
        EXPECT_TRUE(windowStillExists(window)) << name << ": the window closed with the tab";
        EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("UTF8_STRING")), line + '\n') << name;
        expectMore(before, 1, name);
        process.stop();
        ASSERT_TRUE(waitUntil([&] { return !windowStillExists(window); }, 60s)) << name;
        ASSERT_TRUE(capture.currentChangeHandled()) << name;
    }
    if (tested == 0) {
        GTEST_SKIP() << "no VTE terminal is installed";
    }
}

TEST_F(CaptureX11SecondTabOrWindow, TheSameTextCopiedInMousepadsSecondWindowAfterTheFirstClosedIsANewClip) {
    if (!programInstalled(QStringLiteral("mousepad"))) {
        GTEST_SKIP() << "mousepad is not installed";
    }
    const QString text = QStringLiteral("pelu-editor-words");
    pelutest::BackgroundProgram mousepad;
    ASSERT_TRUE(mousepad.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server")}));
    const quint32 first = frontWindowOfProgram(mousepad.pid());
    ASSERT_NE(first, 0u) << "mousepad's window never came to the front";

    const auto typeAndCopy = [&] {
        return typeWords(text) && pelutest::pressKeys(QStringLiteral("ctrl+a")) &&
               pelutest::pressKeys(QStringLiteral("ctrl+c"));
    };
    const Counts before = counts();
    ASSERT_TRUE(typeAndCopy());
    ASSERT_TRUE(capture.waitForClips(int(before.clips) + 1)) << "the first copy was not kept";
    ASSERT_TRUE(capture.currentChangeHandled());
    EXPECT_EQ(capture.newest().text, text);

    // A second window of the same program, then the first closed unsaved.
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+n")));
    const quint32 second = frontWindowOfProgram(mousepad.pid(), [&](quint32 w) { return w != first; });
    ASSERT_NE(second, 0u) << "no second window came";
    ASSERT_TRUE(pelutest::xdotool({QStringLiteral("windowactivate"), QString::number(first)}));
    ASSERT_NE(frontWindowOfProgram(mousepad.pid(), [&](quint32 w) { return w == first; }), 0u);
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+w")));
    // "Don't Save" in the question that comes.
    ASSERT_NE(frontWindowOfProgram(mousepad.pid(), [&](quint32 w) { return w != first && w != second; }), 0u)
        << "mousepad did not ask about the unsaved text";
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("alt+d")));
    ASSERT_TRUE(waitUntil([&] { return !windowStillExists(first); }, 60s)) << "the first window did not close";
    ASSERT_TRUE(capture.currentChangeHandled());
    expectMore(before, 1, "the first window closed");

    ASSERT_NE(frontWindowOfProgram(mousepad.pid(), [&](quint32 w) { return w == second; }), 0u);
    ASSERT_TRUE(typeAndCopy());
    EXPECT_TRUE(capture.waitForClips(int(before.clips) + 2)) << "the copy in the second window was not kept";
    ASSERT_TRUE(capture.currentChangeHandled());
    EXPECT_EQ(capture.newest().text, text);
    expectMore(before, 2, "copied again in the second window");
}

TEST_F(CaptureX11SecondTabOrWindow, ATabClosedAfterTheSelectionMovedOnGivesNoSecondClip) {
    const TabbedTerminal terminals[] = {
        {QStringLiteral("lxterminal"), {QStringLiteral("--no-remote")}},
        {QStringLiteral("mate-terminal"), {QStringLiteral("--disable-factory")}},
        {QStringLiteral("xfce4-terminal"), {QStringLiteral("--disable-server")}},
    };
    // What comes after the copy in the first tab, before the tab shown closes.
    enum class Then { wordElsewhere, lineInSecondTab, copiedAgainInFirstTab, copiedInSecondTab };
    const struct {
        const char* name;
        Then then;
        int clips;  // once the tab shown has closed
    } moves[] = {
        {"a word selected in another program, the first tab closed", Then::wordElsewhere, 1},
        {"another line selected in the second tab, the first tab closed", Then::lineInSecondTab, 1},
        {"after that the line selected and copied again, the first tab closed", Then::copiedAgainInFirstTab, 2},
        {"the same line copied in the second tab, that tab closed", Then::copiedInSecondTab, 2},
    };
    Clipboard& clipboard = Clipboard::general();
    int tested = 0;
    for (const TabbedTerminal& terminal : terminals) {
        if (!programInstalled(terminal.program)) {
            continue;
        }
        ++tested;
        int number = 0;
        for (const auto& move : moves) {
            ++number;
            const std::string name = terminal.program.toStdString() + ", " + move.name;
            const QByteArray line = "pelu-moved-" + terminal.program.toLatin1() + "-" + QByteArray::number(number);
            // The second tab shows other lines, or the same ones for a copy there.
            const QByteArray second =
                move.then == Then::copiedInSecondTab ? line : "pelu-second-tab-" + QByteArray::number(number);
            const auto lineSelected = [&](quint32 window, const QByteArray& text) {
                return waitUntil([&] { return selectLineAt(window, 120, 150) && primarySelection() == text; }, 60s);
            };
            QTemporaryDir folder;
            const QString ready = folder.filePath(QStringLiteral("ready"));
            const capturetest::TerminalShells shells;
            pelutest::BackgroundProgram process;
            ASSERT_TRUE(startTerminalShowing(process, shells, terminal.program, terminal.ownInstance, line, ready))
                << name;
            ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(ready); }, capturetest::terminalStartBound))
                << name << ": the terminal's command did not show its lines";
            ASSERT_NE(frontWindowOfProgram(process.pid()), 0u)
                << name << ": the terminal's window never came to the front";
            const quint32 window = frontWindowOfProgram(process.pid());
            ASSERT_NE(window, 0u) << name << ": the terminal's window is gone";

            // A second tab full of its own lines, typed once its shell (bash)
            // runs, and written by that shell itself.
            ASSERT_TRUE(openSecondTab(shells, window, line))
                << name << ": no second tab came (shells started: " << shells.started() << ")";
            ASSERT_TRUE(typeWords(QStringLiteral("for i in {1..100}; do echo %1; done").arg(QString::fromLatin1(second))) &&
                        pelutest::pressKeys(QStringLiteral("Return")))
                << name;
            ASSERT_TRUE(waitUntil([&] { return selectLineAt(window, 120, 150) && primarySelection() == second; },
                                  capturetest::terminalStartBound))
                << name << ": the second tab did not show its lines";

            // The line copied in the first tab.
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+Page_Up"))) << name;
            ASSERT_TRUE(lineSelected(window, line)) << name << ": the line of the first tab could not be selected";
            const Counts before = counts();
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+c"))) << name;
            ASSERT_TRUE(capture.waitForClips(int(before.clips) + 1)) << name << ": the copy was not kept";
            ASSERT_TRUE(capture.currentChangeHandled()) << name;
            EXPECT_EQ(capture.newest().text, QString::fromLatin1(line + '\n')) << name;

            const auto copyAgain = [&] {
                ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+c"))) << name;
                ASSERT_TRUE(capture.waitForClips(int(before.clips) + 2)) << name << ": the second copy was not kept";
                ASSERT_TRUE(capture.currentChangeHandled()) << name;
            };
            switch (move.then) {
            case Then::wordElsewhere:
                ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xclip"),
                                                 {QStringLiteral("-selection"), QStringLiteral("primary"),
                                                  QStringLiteral("-i")},
                                                 20s, "pelu-word")
                                .succeeded)
                    << name;
                ASSERT_TRUE(waitUntil([&] { return primarySelection() == "pelu-word"; }, 60s)) << name;
                break;
            case Then::lineInSecondTab:
            case Then::copiedAgainInFirstTab:
                ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+Page_Down"))) << name;
                ASSERT_TRUE(lineSelected(window, second)) << name;
                ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+Page_Up"))) << name;
                if (move.then == Then::copiedAgainInFirstTab) {
                    ASSERT_TRUE(lineSelected(window, line)) << name;
                    copyAgain();
                }
                break;
            case Then::copiedInSecondTab:
                ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+Page_Down"))) << name;
                ASSERT_TRUE(lineSelected(window, line)) << name;
                copyAgain();
                break;
            }
            if (HasFatalFailure()) {
                return;
            }

            // The tab shown closes; the window stays with the other one.
            const qint64 beforeClose = clipboard.changeCount();
            ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("ctrl+shift+w"))) << name;
            ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() > beforeClose; }, 60s))
                << name << ": the terminal did not take the clipboard again as the tab closed";
            ASSERT_TRUE(capture.currentChangeHandled()) << name;
            EXPECT_TRUE(windowStillExists(window)) << name << ": the window closed with the tab";
            EXPECT_EQ(capturetest::readWithXclip(QStringLiteral("UTF8_STRING")), line + '\n') << name;
            expectMore(before, move.clips, name);
            // The other tab is the one left.
            EXPECT_TRUE(lineSelected(window, move.then == Then::copiedInSecondTab ? line : second)) << name;
            process.stop();
            ASSERT_TRUE(waitUntil([&] { return !windowStillExists(window); }, 60s)) << name;
            ASSERT_TRUE(capture.currentChangeHandled()) << name;
        }
    }
    if (tested == 0) {
        GTEST_SKIP() << "no VTE terminal is installed";
    }
}
