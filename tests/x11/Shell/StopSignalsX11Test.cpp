// How Pelu meets the signals it is not stopped by, and what the programs it
// starts inherit of its own: a log whose reader has gone (SIGPIPE) ends
// nothing, a SIGHUP ignored when it starts (nohup) stays ignored, for the web
// engine's helpers and a program opened for an address too, and a program
// that a library in it starts begins with the stop signals open and SIGPIPE
// at its default.
#include "ChildSignals.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/ExternalCommand.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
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
#include <QUrl>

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

// The web engine's helper processes below `pid` (its zygotes, and a renderer
// while one reads a page).
std::vector<pid_t> webEngineHelpersBelow(pid_t pid) {
    std::vector<pid_t> found;
    std::vector<pid_t> parents = {pid};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& entry : children.readAll().split(' ')) {
            bool isProcess = false;
            const pid_t child = pid_t(entry.trimmed().toInt(&isProcess));
            if (!isProcess) continue;
            parents.push_back(child);
            const QByteArray name = BusOfTheDisplay::name(child);
            if (name.startsWith("QtWebEngineProc") || name.startsWith("pelu-web-proces")) found.push_back(child);
        }
    }
    return found;
}

// Whether `pid` is alive: there, and not a zombie left by a death.
bool living(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:")) return !line.contains("zombie");
    }
    return false;
}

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

// A link copied is read by the web engine, whose helpers start with SIGHUP
// ignored when Pelu was started by nohup (the web engine sets it back to its
// default in them as they start), and at its default otherwise. Under nohup
// they outlive a SIGHUP (the terminal's closing), and a link copied after it
// is still read by the web engine.
TEST(StopX11, UnderNohupTheWebEnginesHelpersKeepSighupIgnored) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    // Pages whose title only their script sets: read by the web engine. A
    // reading that the web engine did not finish within its time (a busy
    // machine, the engine's first start) finds nothing: the page is copied
    // again, at another address, a few times.
    enrichtest::LoopbackHttpServer server;
    constexpr int kTries = 4;
    for (const QByteArray page : {"first", "second"}) {
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            server.route("/" + page + QByteArray::number(attempt),
                         enrichtest::HttpResponse::html("<p>A page</p><script>document.title = 'The " + page +
                                                        " page';</script>"));
        }
    }
    for (const bool nohup : {true, false}) {
        SCOPED_TRACE(nohup ? "under nohup" : "started by a session");
        // Example clips are left out: their links are not looked up.
        QTemporaryDir home;
        {
            SettingsStore settings(home.filePath(QStringLiteral("config/com.bramblewick.pelu/settings.json")));
            settings.setValue(SettingsKeys::hasSeededSampleData, true);
        }
        PeluProcess pelu;
        pelu.useHome(home.path());
        pelu.setEnvironment(QStringLiteral("PELU_ENRICH_ALLOW_PRIVATE_HOSTS"), QStringLiteral("1"));
        if (nohup) pelu.launchThrough({QStringLiteral("nohup")});
        ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));

        const auto readByTheWebEngine = [&](const QByteArray& page) {
            for (int attempt = 1; attempt <= kTries; ++attempt) {
                const int readings = pelu.count("🔗 网页元数据:");
                if (!shelltest::copiedAndKept(pelu, home.path(), server.origin().toUtf8() + "/" + page + QByteArray::number(attempt)) ||
                    !pelu.waitForLog("🔗 网页元数据:", readings + 1, std::chrono::seconds(180))) {
                    return false;
                }
                if (pelu.count("🔗 网页元数据: The " + page + " page") > 0) return true;
            }
            return false;
        };
        ASSERT_TRUE(readByTheWebEngine("first")) << pelu.log().constData();
        const std::vector<pid_t> helpers = webEngineHelpersBelow(pid_t(pelu.pid()));
        ASSERT_FALSE(helpers.empty()) << "no helper of the web engine runs\n" << pelu.log().constData();
        std::vector<pid_t> zygotes;
        for (const pid_t helper : helpers) {
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(helper));
            if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("--type=zygote")) zygotes.push_back(helper);
        }
        EXPECT_FALSE(zygotes.empty()) << "the web engine's zygote was not found";
        for (const pid_t helper : helpers) {
            const std::optional<quint64> ignored = signalMask(QStringLiteral("/proc/%1/status").arg(helper), "SigIgn:");
            if (!ignored) continue;  // a renderer that ended meanwhile
            EXPECT_EQ(*ignored & signalBit(SIGHUP), nohup ? signalBit(SIGHUP) : 0u)
                << BusOfTheDisplay::name(helper).constData() << " " << helper;
        }

        if (nohup) {
            for (const pid_t helper : helpers) ::kill(helper, SIGHUP);
            ASSERT_EQ(::kill(pid_t(pelu.pid()), SIGHUP), 0);
            ASSERT_TRUE(readByTheWebEngine("second")) << pelu.log().constData();
            // The zygotes stay for the whole run (a renderer ends after its
            // page, as renderers do).
            for (const pid_t zygote : zygotes) EXPECT_TRUE(living(zygote)) << zygote << " ended by the SIGHUP";
        }
        EXPECT_TRUE(shelltest::stoppedCleanly(pelu, SIGTERM));
    }
}

// A program opened for an address through GIO (a browser, a player) after
// Pelu was started by nohup and Qt ignored SIGPIPE: it starts with SIGHUP
// ignored, SIGPIPE at its default, and the stop signals open.
TEST(StopX11, AProgramOpenedForAnAddressKeepsNohupsSighupIgnored) {
    QTemporaryDir dir;
    const QString opener = dir.filePath(QStringLiteral("opener.sh"));
    const QString status = dir.filePath(QStringLiteral("status.txt"));
    ASSERT_TRUE(pelutest::writeFile(opener, "#!/bin/sh\ncat /proc/$$/status > \"" + status.toUtf8() + ".part\"\nmv \"" +
                                                status.toUtf8() + ".part\" \"" + status.toUtf8() + "\"\n"));
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(config.isEmpty());
    ASSERT_TRUE(pelutest::writeFile(data + QStringLiteral("/applications/pelu-test-signals.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Pelu Test Signals\nNoDisplay=true\nExec=" +
                                        opener.toUtf8() + " %u\nMimeType=x-scheme-handler/x-pelu-signals;\n"));
    ASSERT_TRUE(pelutest::writeFile(config + QStringLiteral("/mimeapps.list"),
                                    "[Default Applications]\nx-scheme-handler/x-pelu-signals=pelu-test-signals.desktop\n"));

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction hangUpBefore {};
    struct sigaction pipeBefore {};
    ::sigaction(SIGHUP, &ignore, &hangUpBefore);
    ChildSignals::prepare();  // as Pelu starts, under nohup
    ::sigaction(SIGPIPE, &ignore, &pipeBefore);  // as Qt leaves it
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGTERM, SIGINT}) sigaddset(&stopSignals, signal);
    sigset_t maskBefore;
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, &maskBefore);
    X11Workspace workspace;
    const bool opened = workspace.openUrl(QUrl(QStringLiteral("x-pelu-signals:hello")));
    ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    ::sigaction(SIGPIPE, &pipeBefore, nullptr);
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
    ChildSignals::prepare();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(status); }, std::chrono::seconds(60)));

    EXPECT_EQ(signalMask(status, "SigIgn:").value_or(0) & signalBit(SIGHUP), signalBit(SIGHUP)) << "SIGHUP not ignored";
    EXPECT_EQ(signalMask(status, "SigIgn:").value_or(0) & signalBit(SIGPIPE), 0u) << "SIGPIPE ignored";
    EXPECT_EQ(signalMask(status, "SigBlk:").value_or(0) & kStopSignalMask, 0u) << "stop signals blocked";
}
