// Pelu in a session whose session manager (XSMP over ICE, named by
// SESSION_MANAGER) ends before it, as at a logout the session manager often
// does: the link Qt opened to it breaks, and Pelu's stop that follows still
// ends with status 0 and its goodbye as the last line of its log.
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QByteArray>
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

// Copies `text` until the store of the home `home` keeps it (the first copy
// after a start also waits until Pelu watches the clipboard).
bool keptAfterCopy(const QString& home, const QByteArray& text) {
    const QString store = home + QStringLiteral("/data/com.bramblewick.pelu/Data/Pelu.store");
    return waitUntil(
        [&] {
            return capturetest::copyWithXclip(text) &&
                   waitUntil([&] { return shelltest::clipsHolding(store, text) > 0; }, std::chrono::seconds(5));
        },
        std::chrono::seconds(180));
}

}  // namespace

// The session manager ends, then the session's SIGTERM comes: whether Pelu
// meets the broken link in a read before the signal, or only as its stop
// closes the link, it stops as always.
TEST(StopX11, TheSessionManagerEndingFirstEndsNothing) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    SessionManagerStandIn sessionManager;
    ASSERT_TRUE(sessionManager.start()) << sessionManager.errors().constData();
    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    pelu.setEnvironment(QStringLiteral("SESSION_MANAGER"), sessionManager.address());
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(sessionManager.waitForClient()) << "pelu did not register:\n"
                                                << sessionManager.errors().constData() << pelu.log().constData();
    ASSERT_TRUE(keptAfterCopy(home.path(), "copied with a session manager")) << pelu.log().constData();

    ASSERT_TRUE(sessionManager.end());
    pelu.stop(SIGTERM);
    ASSERT_FALSE(pelu.running());
    const QByteArray log = pelu.log();
    EXPECT_FALSE(pelu.crashed()) << log.constData();
    EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
    EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(log)) << log.constData();
    for (const char* fault : shelltest::kFaultsInLog) {
        EXPECT_FALSE(log.contains(fault)) << fault;
    }
}
