// Pelu stopped (by SIGTERM, SIGHUP or SIGINT) while some of its work is held
// by a mount that does not answer, past the time the stop waits for work to
// end: the process still ends, with status 0, and its goodbye is the last
// line of its log, after the one that names the work it did not wait for.
// Nothing of the held work goes on once the mount lets go.
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/HeldMount.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <csignal>

using pelutest::waitUntil;
using shelltest::HeldMount;
using shelltest::PeluProcess;

namespace {

// Work of Pelu's that a held read stops.
struct HeldWork {
    const char* name;
    bool freshHome;  // a first start, which makes the example clips
    // Where the held file system is mounted, below Pelu's home.
    const char* mountedAt;
    const char* entryName;
    // What Pelu is given to read there, once it runs.
    std::function<void(PeluProcess&, const QString& mountPoint)> reach;
    // What the stop's line names of the work it did not wait for, below the
    // mount point; none when the work is not a clip's.
    const char* heldWork;
    int signal;
};

}  // namespace

TEST(StopX11, WorkHeldPastItsBoundEndsWithTheGoodbye) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    shelltest::MateSession session;
    ASSERT_TRUE(session.start()) << "the MATE session did not start";

    const auto copied = [](PeluProcess& pelu, const QByteArray& data, const QString& type) {
        ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动", 1, std::chrono::seconds(120))) << pelu.log().constData();
        ASSERT_TRUE(capturetest::copyWithXclip(data, type));
    };
    const std::vector<HeldWork> cases = {
        // The example clips are named after installed programs: their
        // desktop entries are read from a folder that hangs.
        {"example clips naming installed programs", true, "data/applications", "held.desktop",
         [](PeluProcess&, const QString&) {}, nullptr, SIGTERM},
        {"a copied folder being measured", false, "mount", "inside",
         [&](PeluProcess& pelu, const QString& mountPoint) {
             copied(pelu, QUrl::fromLocalFile(mountPoint).toEncoded() + "\r\n", QStringLiteral("text/uri-list"));
         },
         "file sizes measured: ", SIGHUP},
        {"a copied image file being read", false, "mount", "held.png",
         [&](PeluProcess& pelu, const QString& mountPoint) {
             copied(pelu, QUrl::fromLocalFile(mountPoint + QStringLiteral("/held.png")).toEncoded() + "\r\n",
                    QStringLiteral("text/uri-list"));
         },
         nullptr, SIGINT},  // held in the clipboard's own read, not a clip's job
    };

    QTemporaryDir home;
    for (const HeldWork& work : cases) {
        SCOPED_TRACE(work.name);
        QTemporaryDir freshHome;
        const QString homePath = work.freshHome ? freshHome.path() : home.path();
        const QString mountPoint = homePath + QLatin1Char('/') + QString::fromUtf8(work.mountedAt);
        HeldMount mount(mountPoint);
        if (!mount.start(QString::fromUtf8(work.entryName))) {
            GTEST_SKIP() << "no file system can be mounted here: " << mount.errors().constData();
        }
        PeluProcess pelu;
        pelu.useHome(homePath);
        ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
        ASSERT_NO_FATAL_FAILURE(work.reach(pelu, mountPoint));
        ASSERT_TRUE(waitUntil([&] { return mount.holds(pelu.pid()); }, std::chrono::seconds(120)))
            << pelu.log().constData();

        ::kill(static_cast<pid_t>(pelu.pid()), work.signal);
        // It ends while the mount still holds its read.
        const bool ended = pelu.finished(std::chrono::seconds(120));
        mount.letGo();
        ASSERT_TRUE(ended) << "still running with its read held:\n" << pelu.log().constData();
        const QByteArray log = pelu.log();
        EXPECT_FALSE(pelu.crashed()) << log.constData();
        EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
        EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(log)) << log.constData();
        if (work.heldWork) {
            // The work it did not wait for, and what it was reading.
            EXPECT_TRUE(shelltest::workLeftNames(log, work.heldWork + QFile::encodeName(mountPoint))) << log.constData();
        }
        for (const char* fault : shelltest::kFaultsInLog) {
            EXPECT_FALSE(log.contains(fault)) << fault << "\n" << log.constData();
        }
        if (HasFailure()) {
            break;
        }
    }
}
