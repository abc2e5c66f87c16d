// How Pelu meets the signals it is not stopped by, and what the programs it
// starts inherit of its own: a log whose reader has gone (SIGPIPE) ends
// nothing, a SIGHUP ignored when it starts (nohup) stays ignored, and a
// program that a library in it starts begins with the stop signals open and
// SIGPIPE at its default.
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;
using shelltest::kStopSignalMask;
using shelltest::signalBit;
using shelltest::signalMask;

namespace {

// The programs of the session bus started for one display (its launcher,
// which stays to end the bus with the display, and the bus), found by the
// display named in their environment; ended when this goes, whatever the
// test saw of them. They are asked to end first: the bus removes the socket
// it made in the temporary folder only then, and a killed one leaves it
// behind.
class BusOfTheDisplay {
public:
    explicit BusOfTheDisplay(const QString& display) : display_("DISPLAY=" + display.toUtf8()) {}
    ~BusOfTheDisplay() {
        std::vector<pid_t> left = programs();
        for (const pid_t program : left) ::kill(program, SIGTERM);
        if (!ended(left, std::chrono::seconds(60))) {
            for (const pid_t program : left) ::kill(program, SIGKILL);
            ended(left, std::chrono::seconds(60));
        }
    }
    BusOfTheDisplay(const BusOfTheDisplay&) = delete;
    BusOfTheDisplay& operator=(const BusOfTheDisplay&) = delete;

    std::vector<pid_t> programs() const {
        std::vector<pid_t> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isProcess = false;
            const pid_t pid = pid_t(entry.toInt(&isProcess));
            if (!isProcess) continue;
            const QByteArray program = name(pid);
            if (program != "dbus-launch" && program != "dbus-daemon") continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(display_)) {
                found.push_back(pid);
            }
        }
        return found;
    }

    static QByteArray name(pid_t pid) {
        QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

private:
    // Whether the programs have ended; they were left to this process (see
    // adoptOrphans) and are reaped here.
    static bool ended(std::vector<pid_t>& programs, std::chrono::seconds bound) {
        return waitUntil(
            [&] {
                std::erase_if(programs, [](pid_t program) {
                    return ::waitpid(program, nullptr, WNOHANG) == program || (::kill(program, 0) != 0 && errno == ESRCH);
                });
                return programs.empty();
            },
            bound);
    }

    QByteArray display_;
};

}  // namespace

// Standard error into a pipe whose reader has gone, as with `pelu 2>&1 |
// head -3`: every write to the log fails, and neither capture nor the stop
// that ends with the goodbye (a write to that pipe too) ends Pelu by SIGPIPE.
TEST(StopX11, ALogWhoseReaderHasGoneEndsNothing) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    for (const shelltest::StopSignal& signal : {shelltest::kStopSignals[0], shelltest::kStopSignals[2]}) {
        SCOPED_TRACE(signal.name);
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("log"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
        int reader = ::open(QFile::encodeName(logPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);

        const QString home = dir.filePath(QStringLiteral("home"));
        PeluProcess pelu;
        pelu.useHome(home);
        pelu.logInto(logPath);
        ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
        // It has run a while with the pipe read; then its reader goes.
        QByteArray read;
        const bool started = waitUntil(
            [&] {
                char buffer[4096];
                for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) read.append(buffer, got);
                return read.contains("Pelu Application Support Directory") || !pelu.running();
            },
            std::chrono::seconds(120));
        ::close(reader);
        ASSERT_TRUE(started && pelu.running()) << read.constData();

        // Capture goes on: each copy is logged, into the pipe no one reads.
        EXPECT_TRUE(shelltest::copiedAndKept(pelu, home, QByteArray("copied with the log gone, ") + signal.name))
            << "running: " << pelu.running();
        ASSERT_TRUE(pelu.running()) << "ended while its log was gone";

        pelu.stop(signal.number);
        ASSERT_FALSE(pelu.running());
        EXPECT_FALSE(pelu.crashed()) << "ended by a signal";
        EXPECT_EQ(pelu.exitCode(), 0);
    }
}

// Started as `nohup pelu` starts it, with SIGHUP ignored: the terminal's
// closing does not stop it. Pelu neither catches SIGHUP nor waits for it, a
// SIGHUP leaves it running and capturing, and SIGTERM still stops it
// cleanly.
TEST(StopX11, ASighupIgnoredAtStartStaysIgnored) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    pelu.launchThrough({QStringLiteral("nohup")});
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(shelltest::copiedAndKept(pelu, home.path(), "copied before the SIGHUP")) << pelu.log().constData();

    const QString status = QStringLiteral("/proc/%1/status").arg(pelu.pid());
    EXPECT_EQ(signalMask(status, "SigIgn:").value_or(0) & signalBit(SIGHUP), signalBit(SIGHUP)) << "no longer ignored";
    EXPECT_EQ(signalMask(status, "SigCgt:").value_or(0) & signalBit(SIGHUP), 0u) << "caught";
    // Nor is it blocked where the kernel looks as it is sent (the main
    // thread, for a signal to the process): an ignored signal blocked there
    // is kept for whoever takes it, rather than dropped.
    EXPECT_EQ(signalMask(status, "SigBlk:").value_or(0) & signalBit(SIGHUP), 0u) << "blocked";

    ASSERT_EQ(::kill(static_cast<pid_t>(pelu.pid()), SIGHUP), 0);
    EXPECT_TRUE(shelltest::copiedAndKept(pelu, home.path(), "copied after the SIGHUP")) << pelu.log().constData();
    ASSERT_TRUE(pelu.running()) << pelu.log().constData();
    EXPECT_FALSE(pelu.log().contains("👋 Pelu stopped")) << pelu.log().constData();

    EXPECT_TRUE(shelltest::stoppedCleanly(pelu, SIGTERM));
}

// Started with no session bus, Pelu has a library of it start one for its
// display ("autolaunch"): the library forks and restores in the child the
// mask it had saved, the stop signals blocked in it, before it runs the
// bus's launcher. The launcher, and the bus it starts, begin with the stop
// signals open and SIGPIPE at its default, so that a session's end stops
// them; the test ends them itself all the same.
TEST(StopX11, AProgramALibraryStartsBeginsWithTheSignalsOpen) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    // Without it the library starts nothing, and the wait below would only time out.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        << "dbus-launch is not installed (Debian's dbus-x11)";
    // A display of its own, whose bus is this test's alone.
    pelutest::XvfbServer display;
    ASSERT_TRUE(display.start());
    const BusOfTheDisplay bus(display.display());
    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    pelu.removeEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(pelu.start(display.display(), {QStringLiteral("--from-login-item")}));
    std::vector<pid_t> programs;
    ASSERT_TRUE(waitUntil([&] { return (programs = bus.programs()).size() >= 2 || !pelu.running(); },
                          std::chrono::seconds(120)));
    ASSERT_GE(programs.size(), 2u) << "no bus was started for the display:\n" << pelu.log().constData();

    for (const pid_t program : programs) {
        const QString status = QStringLiteral("/proc/%1/status").arg(program);
        const std::optional<quint64> blocked = signalMask(status, "SigBlk:");
        const std::optional<quint64> ignored = signalMask(status, "SigIgn:");
        if (!blocked || !ignored) continue;  // ended meanwhile
        EXPECT_EQ(*blocked & kStopSignalMask, 0u) << BusOfTheDisplay::name(program).constData() << " started with them blocked";
        EXPECT_EQ(*ignored & signalBit(SIGPIPE), 0u) << BusOfTheDisplay::name(program).constData() << " started with SIGPIPE ignored";
    }

    pelu.stop();
    ASSERT_FALSE(pelu.running());
    EXPECT_FALSE(pelu.crashed()) << pelu.log().constData();
    EXPECT_EQ(pelu.exitCode(), 0) << pelu.log().constData();
}
