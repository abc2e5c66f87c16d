// A test process leaves nothing in the temporary folder, however it ends: its
// own folder goes as it returns, calls exit() or is ended by a signal, and so
// do the programs it started; what one that was killed outright left goes
// with the next test process, or the sweep at the end of the run, while the
// folders of test processes still running stay.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harnesstest {

// A test process as the tests' main makes it, with a program of its own
// running: prints its folder and that program's process id, then waits for
// a word on its standard input. "abort" ends it through abort(), anything
// else through exit().
int runFolderHolder() {
    // Its ends by a signal leave no core file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    char program[] = "sleep";
    char duration[] = "600";
    char* arguments[] = {program, duration, nullptr};
    pid_t child = -1;
    if (::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
        return 2;
    }
    std::printf("%s %d\n", pelutest::isolatedRoot().toLocal8Bit().constData(), int(child));
    std::fflush(stdout);
    char word[64] = {};
    if (std::fgets(word, sizeof word, stdin) && std::strncmp(word, "abort", 5) == 0) {
        std::abort();
    }
    std::exit(0);
}

}  // namespace harnesstest

namespace {

using pelutest::waitUntil;

// Every wait below is for an event (a line, an end) and only catches a hang:
// each of these processes is a test binary, which a sanitizer build starts
// in many seconds on a busy machine.
constexpr int kHangMs = 300'000;

// Waits until `process` has a whole line to read or has ended.
bool waitForLineOrEnd(QProcess& process, const QDeadlineTimer& deadline) {
    while (!process.canReadLine() && process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            return false;
        }
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

// Waits until `process` has ended.
bool waitForEnd(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(kHangMs);
}

// A folder-holding test process, started from this one: its folder lies in
// this process's temporary folder, and its program comes to this process
// once it has ended.
struct Holder {
    QProcess process;
    QString folder;
    pid_t program = -1;

    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELU_SHELL_HELPER"), QStringLiteral("folder-holder"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        if (!waitForLineOrEnd(process, QDeadlineTimer(kHangMs)) || !process.canReadLine()) {
            return false;
        }
        const QStringList words = QString::fromLocal8Bit(process.readLine()).trimmed().split(QLatin1Char(' '));
        if (words.size() != 2) {
            return false;
        }
        folder = words[0];
        program = pid_t(words[1].toInt());
        return QFileInfo(folder).isDir() && program > 0;
    }
    void signal(int number) const { ::kill(pid_t(process.processId()), number); }
    void say(const char* word) {
        process.write(word);
        process.closeWriteChannel();
    }
    bool ended() { return waitForEnd(process); }
    // Whether its program has ended; reaps it. It ends as its holder's
    // folder goes, or as the holder ends, when this process adopts it.
    bool programEnded() const {
        const int handle = int(::syscall(SYS_pidfd_open, program, 0));
        if (handle < 0) {
            return waitUntil([&] { return ::waitpid(program, nullptr, WNOHANG) == program; },
                             std::chrono::milliseconds(kHangMs));
        }
        pollfd ready{handle, POLLIN, 0};
        int polled = -1;
        do {
            polled = ::poll(&ready, 1, kHangMs);
        } while (polled < 0 && errno == EINTR);
        ::close(handle);
        return polled == 1 && ::waitpid(program, nullptr, 0) == program;
    }
    void endProgram() const {
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
    }
};

// The folders that test processes made in this process's temporary folder.
std::string testFolders() {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("pelu-test-*")}, QDir::Dirs | QDir::Hidden)
        .join(QLatin1Char(' '))
        .toStdString();
}

TEST(TestFolders, GoWithTheirProcessHoweverItEnds) {
    struct Ending {
        const char* how;
        void (*end)(Holder&);
    };
    const Ending endings[] = {
        {"through exit()", [](Holder& holder) { holder.say("exit\n"); }},
        {"through abort()", [](Holder& holder) { holder.say("abort\n"); }},
        {"by SIGTERM", [](Holder& holder) { holder.signal(SIGTERM); }},
        {"by SIGINT", [](Holder& holder) { holder.signal(SIGINT); }},
        {"by SIGSEGV", [](Holder& holder) { holder.signal(SIGSEGV); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        Holder holder;
        ASSERT_TRUE(holder.start());
        ending.end(holder);
        ASSERT_TRUE(holder.ended());
        EXPECT_FALSE(QFileInfo::exists(holder.folder)) << qPrintable(holder.folder);
        const bool programEnded = holder.programEnded();
        EXPECT_TRUE(programEnded) << "its program still runs";
        if (!programEnded) {
            holder.endProgram();
        }
    }
    EXPECT_EQ(testFolders(), "");
}

// A test process killed outright (by ctest's time limit, say) can do
// nothing; its folder goes with the next test process, or with the sweep
// that ends a test run, and those of running test processes stay.
TEST(TestFolders, ThoseOfKilledProcessesGoWithTheNextOneWhileLiveOnesStay) {
    const QStringList sweepers[] = {{QStringLiteral("--gtest_filter=-*")}, {QStringLiteral("--sweep-test-folders")}};
    for (const QStringList& sweeper : sweepers) {
        SCOPED_TRACE(sweeper.join(QLatin1Char(' ')).toStdString());
        Holder killed;
        Holder running;
        ASSERT_TRUE(killed.start());
        ASSERT_TRUE(running.start());
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.ended());
        killed.endProgram();  // ctest ends those of a process it kills
        ASSERT_TRUE(QFileInfo::exists(killed.folder));

        QProcess next;
        next.setProcessChannelMode(QProcess::MergedChannels);
        next.start(QCoreApplication::applicationFilePath(), sweeper);
        ASSERT_TRUE(waitForEnd(next));
        EXPECT_EQ(next.exitCode(), 0) << next.readAll().constData();
        EXPECT_FALSE(QFileInfo::exists(killed.folder)) << qPrintable(killed.folder);
        EXPECT_EQ(testFolders(), QFileInfo(running.folder).fileName().toStdString());

        running.say("exit\n");
        ASSERT_TRUE(running.ended());
        EXPECT_EQ(testFolders(), "");
    }
}

// Whoever may write where a test folder lies can put a link in its place
// before it is removed: the removal leaves the link alone, and the folder
// the link points to keeps its rights (it was given the test folder's 0700).
TEST(TestFolders, ARemovalNeverFollowsALinkPutInTheFoldersPlace) {
    const QString outside = QDir(QDir::tempPath()).filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(::chmod(outside.toLocal8Bit().constData(), 0755), 0);
    Holder holder;
    ASSERT_TRUE(holder.start());
    const QString moved = holder.folder + QStringLiteral("-moved");
    ASSERT_EQ(::rename(holder.folder.toLocal8Bit().constData(), moved.toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(), holder.folder.toLocal8Bit().constData()), 0);

    holder.say("exit\n");
    ASSERT_TRUE(holder.ended());
    if (!holder.programEnded()) {
        holder.endProgram();
    }
    struct stat info {};
    ASSERT_EQ(::stat(outside.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_TRUE(QFileInfo(holder.folder).isSymLink());

    ::unlink(holder.folder.toLocal8Bit().constData());
    EXPECT_TRUE(QDir(moved).removeRecursively());
    EXPECT_TRUE(QDir(outside).removeRecursively());
    EXPECT_EQ(testFolders(), "");
}

}  // namespace
