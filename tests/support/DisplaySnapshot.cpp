/*
 * Turns a failed test assertion into a picture of the screen and a text about the display and the
 * processes below this one, printed on standard output. A FailureSnapshots object registers itself
 * with gtest for its lifetime; gtest then calls OnTestPartResult(), which saves the screenshot and
 * gathers both descriptions. The display is read through an X connection opened for that call, the
 * processes from /proc. What cannot be found out is written as "none", "unknown" or "no display",
 * so that one gap does not cost the rest of the report.
 */
#include "support/DisplaySnapshot.h"

#include "Platform/Workspace/WindowProgram.h"
#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/XcbConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pelutest {

namespace {

// Bounds the pictures of one FailureSnapshots object, so a test that fails in a loop does not fill
// the folder.
constexpr int kMostPerTest = 4;

QString describeWindow(XcbConnection& x, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) {
        return QStringLiteral("none");
    }
    // A special value of the input focus, not a window that could be asked for properties.
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return QStringLiteral("pointer root");
    }
    QString text = QStringLiteral("0x%1").arg(window, 0, 16);
    if (window == x.root()) {
        return text + QStringLiteral(" (root)");
    }
    QByteArray name = x.property(window, x.atom("_NET_WM_NAME")).value_or(QByteArray());
    // Programs that set only the older ICCCM name are still named.
    if (name.isEmpty()) {
        name = x.property(window, XCB_ATOM_WM_NAME).value_or(QByteArray());
    }
    const std::optional<WindowProgram> program = Workspace::shared().programOfWindow(window);
    text += QStringLiteral(" \"%1\"").arg(QString::fromUtf8(name));
    if (!program) {
        return text + QStringLiteral(" program unknown");
    }
    text += QStringLiteral(" class %1/%2").arg(program->windowInstance, program->windowClass);
    text += program->pid != 0 ? QStringLiteral(" pid %1 (%2)").arg(program->pid).arg(program->processName)
                              : QStringLiteral(" pid unknown");
    return text;
}

// The processes below this one, a line each: pid, parent, state and command line.
QString describeDescendants() {
    // Both as the text found in /proc, so that parents compare with the keys of `all` without
    // conversion.
    struct Process {
        QByteArray parent;
        QByteArray state;
    };
    QHash<QByteArray, Process> all;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Only entries that start with a digit are processes; one that ended since the listing
        // fails to open and is left out.
        if (entry.front().isDigit() && stat.open(QIODevice::ReadOnly)) {
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1) {
                // "42 (sh) S 7 ..." is stored under 42 as parent 7, state S.
                all.insert(entry.toLatin1(), {fields.at(1), fields.at(0)});
            }
        }
    }
    QStringList lines;
    // A queue that starts with this process: each child found is listed and queued in turn, so the
    // tree comes out level by level. If this is 10, with children 11 and 12, and 11 started 13,
    // the order is 11, 12, 13.
    QList<QByteArray> parents = {QByteArray::number(::getpid())};
    while (!parents.isEmpty()) {
        const QByteArray parent = parents.takeFirst();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it->parent != parent) {
                continue;
            }
            // The arguments are separated by NULs, which become spaces. A process that has ended
            // but is not reaped has an empty command line; its line still shows the state.
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(it.key())));
            const QByteArray command = commandLine.open(QIODevice::ReadOnly) ? commandLine.readAll() : QByteArray();
            lines << QStringLiteral("process %1 (of %2) %3: %4")
                         .arg(QString::fromLatin1(it.key()), QString::fromLatin1(parent), QString::fromLatin1(it->state),
                              QString::fromLocal8Bit(command).replace(QChar(0), u' ').trimmed());
            parents.append(it.key());
        }
    }
    return lines.join(u'\n');
}

QString snapshotFolder() {
    const QString chosen = qEnvironmentVariable("PELU_TEST_SNAPSHOTS");
    // Without the variable, the pictures go below the directory the test runs in.
    return chosen.isEmpty() ? QDir::current().filePath(QStringLiteral("failure-snapshots")) : chosen;
}

}  // namespace

QString describeDisplay() {
    XcbConnection x;
    if (!x.isValid()) {
        return QStringLiteral("no display");
    }
    QStringList lines;
    for (const char* selection : {"PRIMARY", "CLIPBOARD", "CLIPBOARD_MANAGER"}) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            x.raw(), xcb_get_selection_owner(x.raw(), x.atom(selection)), nullptr);
        // A selection nobody owns gives the same value as a failed request, and both read "none".
        const xcb_window_t owner = reply ? reply->owner : XCB_WINDOW_NONE;
        std::free(reply);
        lines << QStringLiteral("owner of %1: %2").arg(QString::fromLatin1(selection), describeWindow(x, owner));
    }
    lines << QStringLiteral("active window: %1")
                 .arg(describeWindow(x, x.windowProperty(x.root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE)));
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr);
    xcb_window_t focused = focus ? focus->focus : XCB_WINDOW_NONE;
    std::free(focus);
    QString focusLine = QStringLiteral("input focus: %1").arg(describeWindow(x, focused));
    // The focus is often a window inside a program's top-level one: name that too.
    for (xcb_window_t w = focused; w > XCB_INPUT_FOCUS_POINTER_ROOT && w != x.root();) {
        if (x.property(w, XCB_ATOM_WM_CLASS)) {
            // A focused window with a class of its own is already described.
            if (w != focused) {
                focusLine += QStringLiteral(", inside %1").arg(describeWindow(x, w));
            }
            break;
        }
        w = x.parentOf(w);
    }
    lines << focusLine;
    // The property lists 32-bit window ids from bottom to top, so it is read backwards: 12 bytes
    // are three windows, at indexes 2, 1 and 0. An empty list starts at -1 and adds no line.
    if (const std::optional<QByteArray> list = x.property(x.root(), x.atom("_NET_CLIENT_LIST_STACKING"))) {
        const auto* ids = reinterpret_cast<const xcb_window_t*>(list->constData());
        for (qsizetype i = list->size() / 4 - 1; i >= 0; --i) {
            lines << QStringLiteral("managed window, top first: %1").arg(describeWindow(x, ids[i]));
        }
    }
    return lines.join(u'\n');
}

bool saveScreenshot(const QString& path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen. The folder is made first, and a missing screen, folder
    // or failed write all give false.
    return screen && QDir().mkpath(QFileInfo(path).absolutePath()) && screen->grabWindow(0).save(path, "PNG");
}

FailureSnapshots::FailureSnapshots() {
    // Asked here: gtest holds its lock while it hands a failure to listeners.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no name, and it stays empty.
    if (test) {
        testName_ = QStringLiteral("%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                               QString::fromLatin1(test->name()));
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(this);
}

// Appending handed the listener to gtest, which would delete it at the end; Release() takes it
// back without deleting it.
FailureSnapshots::~FailureSnapshots() { ::testing::UnitTest::GetInstance()->listeners().Release(this); }

void FailureSnapshots::OnTestPartResult(const ::testing::TestPartResult& result) {
    // gtest reports successes and skips here as well.
    if (!result.failed() || taken_ >= kMostPerTest) {
        return;
    }
    // Counted before the attempt, so failed pictures use up the limit too. The number also keeps
    // apart the files of failures within one second.
    ++taken_;
    const QString path = QDir(snapshotFolder())
                             .filePath(QStringLiteral("%1-%2-%3-%4.png")
                                           .arg(testName_)
                                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("HHmmss")))
                                           .arg(::getpid())
                                           .arg(taken_));
    const QString picture = saveScreenshot(path) ? path : QStringLiteral("(could not be saved to %1)").arg(path);
    // The last three texts go in with a single arg() call, so that a "%5" inside a window title or
    // command line is not taken for a placeholder.
    const QString text =
        QStringLiteral("At the failure above (%1:%2): the screen %3\n%4\n%5\n")
            .arg(QString::fromUtf8(result.file_name() ? result.file_name() : "?"))
            .arg(result.line_number())
            .arg(picture, describeDisplay(), describeDescendants());
    std::fputs(text.toUtf8().constData(), stdout);
    // Flushed at once, so the report is not lost if the test crashes afterwards.
    std::fflush(stdout);
}

}  // namespace pelutest
