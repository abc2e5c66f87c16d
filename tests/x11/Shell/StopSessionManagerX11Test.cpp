// Pelu in a session whose session manager (XSMP over ICE, named by
// SESSION_MANAGER) ends before it, as at a logout the session manager often
// does: the link Qt opened to it breaks, and Pelu's stop that follows still
// ends with status 0 and its goodbye as the last line of its log. A session
// manager that goes while the session lasts leaves Pelu running, capturing,
// and idle.
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// The session manager of pelu_session_manager_standin, ended when this goes.
class SessionManagerStandIn {
public:
    ~SessionManagerStandIn() { end(); }

    // Starts it; false when it does not listen.
    bool start() {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(pelutest::besideTests(QStringLiteral(PELU_SESSION_MANAGER_STANDIN)), {});
        if (!process_.waitForStarted(10'000)) return false;
        return waitUntil([&] { return output().contains('\n') || process_.state() == QProcess::NotRunning; },
                         std::chrono::seconds(60)) &&
               output().startsWith("listening ");
    }

    // What SESSION_MANAGER holds for a session it manages.
    QString address() {
        const QByteArray line = output().split('\n').first();
        return QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
    }

    bool waitForClient() {
        return waitUntil([&] { return output().contains("registered ") || process_.state() == QProcess::NotRunning; },
                         std::chrono::seconds(120)) &&
               output().contains("registered ");
    }

    // Ends it with no word to its clients, and waits until it has gone.
    bool end() {
        if (process_.state() == QProcess::NotRunning) return true;
        process_.write("end\n");
        process_.closeWriteChannel();
        if (waitUntil([&] { return process_.state() == QProcess::NotRunning; }, std::chrono::seconds(60))) {
            return true;
        }
        process_.kill();
        process_.waitForFinished(5000);
        return false;
    }

    QByteArray errors() { return process_.readAllStandardError(); }

private:
    QByteArray output() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

    QProcess process_;
    QByteArray output_;
};

// Starts the session manager, then `pelu` in the home `home` as a session
// starts it, and waits until pelu has registered with it.
void startRegistered(SessionManagerStandIn& sessionManager, PeluProcess& pelu, const QString& home) {
    ASSERT_TRUE(sessionManager.start()) << sessionManager.errors().constData();
    pelu.useHome(home);
    pelu.setEnvironment(QStringLiteral("SESSION_MANAGER"), sessionManager.address());
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(sessionManager.waitForClient()) << "pelu did not register:\n"
                                                << sessionManager.errors().constData() << pelu.log().constData();
}

// Whether the main thread of the process `pid` sleeps now (it waits for an
// event, or for anything else). A loop that spins is never seen asleep.
bool mainThreadAsleep(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state follows the thread's name, which is in parentheses and may
    // hold any character.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 1).trimmed().startsWith('S');
}

}  // namespace

// The session manager ends, then the session's SIGTERM comes: whether Pelu
// meets the broken link in a read before the signal, or only as its stop
// closes the link, it stops as always.
TEST(StopX11, TheSessionManagerEndingFirstEndsNothing) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    SessionManagerStandIn sessionManager;
    QTemporaryDir home;
    PeluProcess pelu;
    ASSERT_NO_FATAL_FAILURE(startRegistered(sessionManager, pelu, home.path()));
    ASSERT_TRUE(shelltest::copiedAndKept(pelu, home.path(), "copied with a session manager")) << pelu.log().constData();

    ASSERT_TRUE(sessionManager.end());
    EXPECT_TRUE(shelltest::stoppedCleanly(pelu, SIGTERM));
    for (const char* fault : shelltest::kFaultsInLog) {
        EXPECT_FALSE(pelu.log().contains(fault)) << fault;
    }
}

// The session manager ends and the session goes on: Pelu neither ends nor
// spins on the link's socket, which the peer's going leaves readable for
// good, and it keeps what is copied after; SIGTERM stops it as always.
TEST(StopX11, TheSessionManagerEndingLeavesPeluRunningAndIdle) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    SessionManagerStandIn sessionManager;
    QTemporaryDir home;
    PeluProcess pelu;
    ASSERT_NO_FATAL_FAILURE(startRegistered(sessionManager, pelu, home.path()));
    ASSERT_TRUE(shelltest::copiedAndKept(pelu, home.path(), "copied before the session manager ended")) << pelu.log().constData();

    ASSERT_TRUE(sessionManager.end());
    EXPECT_TRUE(shelltest::copiedAndKept(pelu, home.path(), "copied after the session manager ended")) << pelu.log().constData();
    ASSERT_TRUE(pelu.running()) << pelu.log().constData();
    // Pelu has met the broken link by now (its event loop ran for the copy):
    // once its work is done, its main thread waits. One that spins on the
    // link is never seen waiting, however long this looks.
    EXPECT_TRUE(waitUntil([&] { return mainThreadAsleep(pelu.pid()) || !pelu.running(); }, std::chrono::seconds(60)) &&
                pelu.running())
        << "the main thread never waits: it spins\n"
        << pelu.log().constData();

    EXPECT_TRUE(shelltest::stoppedCleanly(pelu, SIGTERM));
}
