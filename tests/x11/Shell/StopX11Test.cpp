// Pelu stopped by SIGTERM, as a logout ends it, by SIGHUP, as its terminal
// closing or a session's end does, and by SIGINT, in a MATE-like session
// (marco, the MATE settings daemon, a tray, XDG_CURRENT_DESKTOP=MATE): in
// every state it can be in, before its event loop runs, right after start,
// with its launch hint or its panel up, while a link is looked up, while a
// page is read by the web engine (its scripts not answered yet, or its load
// just timed out), while a large copied image or file is read, while copied
// folders are measured, the process ends with status 0, every thread it ran
// ended before what it used went, and nothing of its work runs past its
// goodbye.
#include "support/ExternalCommand.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"
#include "support/XvfbServer.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"
#include "PeluAppSingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;
using shelltest::MateSession;
using shelltest::kFaultsInLog;
using shelltest::kStopSignalMask;

namespace {

// One state a stop comes in: how Pelu is started and brought there.
struct Moment {
    const char* name;
    bool freshHome;    // a first start: example clips, their link looked up
    bool asAtLogin;    // started as at login (no launch hint)
    std::function<void(PeluProcess&)> reach;
    // Whether the stop ends at once the work under way: work the test holds
    // (a page that answers in two minutes, a script that runs that long),
    // and ends at its next step, or none. Elsewhere the wait may reach its
    // bound: an image's decode is not cut short, and neither is the start-up
    // of the TLS library that a first start's example link is looked up with.
    bool endsAtOnce;
    // The end of the work under way, which the stop cuts short: when it was
    // not logged by the stop, it is never logged after it.
    const char* cutShort = nullptr;
};

// "/unfinished": a page whose script never comes, so the web engine never
// finishes loading it.
void routeUnfinishedPage(enrichtest::LoopbackHttpServer& server) {
    server.route("/unfinished",
                 enrichtest::HttpResponse::html("<p>Unfinished</p><script src=\"/never.js\"></script>"));
    enrichtest::HttpResponse never = enrichtest::HttpResponse::bytes("", "text/javascript");
    never.delayMs = 120'000;
    server.route("/never.js", never);
}

// A tree of `folders` folders of `filesEach` one-byte files.
bool makeTree(const QString& root, int folders, int filesEach) {
    for (int folder = 0; folder < folders; ++folder) {
        const QByteArray path = QFile::encodeName(root) + "/d" + QByteArray::number(folder);
        if (::mkdir(path.constData(), 0700) != 0) {
            return false;
        }
        for (int file = 0; file < filesEach; ++file) {
            const QByteArray name = path + "/f" + QByteArray::number(file);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, "x", 1) != 1) {
                return false;
            }
            ::close(fd);
        }
    }
    return true;
}

}  // namespace

TEST(StopX11, EveryStopSignalEndsPeluCleanlyInEveryState) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    MateSession session;
    ASSERT_TRUE(session.start()) << "the MATE session did not start";

    // A page that answers only after the stop, and one without a title, which
    // the web engine reads.
    enrichtest::LoopbackHttpServer server;
    enrichtest::HttpResponse slow = enrichtest::HttpResponse::html("<title>Slow page</title>");
    slow.delayMs = 120'000;
    server.route("/slow", slow);
    server.route("/untitled", enrichtest::HttpResponse::html("<p>A page without a title</p>"));
    // A page whose script keeps the renderer busy once it has loaded: the
    // engine's scripts wait for it.
    server.route("/busy", enrichtest::HttpResponse::html(
                              "<p>Busy</p><script>addEventListener('load', () => setTimeout(() => {"
                              "const end = Date.now() + 20000; while (Date.now() < end) {}}, 0));</script>"));
    // A page the engine never finishes loading, which the plain look-up
    // reads at once.
    routeUnfinishedPage(server);

    // A large image, copied as an image and as a file.
    QTemporaryDir files;
    const QString imagePath = files.filePath(QStringLiteral("large.png"));
    const QByteArray image = pelutest::solidColourPng(QSize(8000, 6000), QColor(40, 120, 200));
    ASSERT_TRUE(pelutest::writeFile(imagePath, image));

    // Folders that take a while to measure: one tree, copied many times over.
    QTemporaryDir tree;
    ASSERT_TRUE(makeTree(tree.path(), 40, 250));
    QByteArray folders;
    for (int copy = 0; copy < 600; ++copy) {
        folders += QUrl::fromLocalFile(tree.path()).toEncoded() + "\r\n";
    }

    const auto waitFor = [](PeluProcess& pelu, const QByteArray& line) {
        ASSERT_TRUE(pelu.waitForLog(line, 1, std::chrono::seconds(120))) << pelu.log().constData();
    };
    const auto copied = [&](PeluProcess& pelu, const QByteArray& data, const QString& type) {
        waitFor(pelu, "剪贴板轮询已启动");
        ASSERT_TRUE(capturetest::copyWithXclip(data, type));
        waitFor(pelu, "📋 剪贴板变化");
    };
    const auto copiedLink = [&](PeluProcess& pelu, const QByteArray& path) {
        const int before = int(server.requestsFor(path).size());
        copied(pelu, server.origin().toUtf8() + path, QStringLiteral("UTF8_STRING"));
        ASSERT_TRUE(waitUntil([&] { return server.requestsFor(path).size() > before; }, std::chrono::seconds(120)))
            << pelu.log().constData();
    };
    const std::vector<Moment> moments = {
        {"right after start", true, false,
         [&](PeluProcess& pelu) { waitFor(pelu, "Pelu Application Support Directory"); }, false},
        // The hint waits for the tray item's place; the stop comes while it does.
        {"launch hint on its way", true, false, [&](PeluProcess& pelu) { waitFor(pelu, "📌 菜单栏图标已安装"); },
         false},
        {"panel shown", false, true,
         [&](PeluProcess& pelu) {
             waitFor(pelu, "剪贴板轮询已启动");
             PeluProcess again;  // a second launch asks the running one for its panel
             ASSERT_TRUE(again.start());
             ASSERT_TRUE(again.finished(std::chrono::seconds(120))) << again.log().constData();
             waitFor(pelu, "🪟 主面板已创建/更新");
         },
         true},
        {"link being looked up", false, true, [&](PeluProcess& pelu) { copiedLink(pelu, "/slow"); }, true},
        {"page being read by the web engine", false, true,
         [&](PeluProcess& pelu) {
             copiedLink(pelu, "/untitled");
             waitFor(pelu, "🌐 使用 WebView 获取meta信息");
         },
         true},
        {"page's scripts not answered yet", false, true,
         [&](PeluProcess& pelu) {
             copiedLink(pelu, "/busy");
             waitFor(pelu, "✅ WebView didFinish");
         },
         true},
        {"page's load just timed out", false, true,
         [&](PeluProcess& pelu) {
             copiedLink(pelu, "/unfinished");
             waitFor(pelu, "⏰ WebView 加载超时");
         },
         true},
        {"folders being measured", false, true,
         [&](PeluProcess& pelu) {
             copied(pelu, folders, QStringLiteral("text/uri-list"));
             waitFor(pelu, "✅ 文件内容已保存");
         },
         true, "文件大小已更新"},
        {"image being read", false, true,
         [&](PeluProcess& pelu) { copied(pelu, image, QStringLiteral("image/png")); }, false},
        {"file being read", false, true,
         [&](PeluProcess& pelu) {
             copied(pelu, QUrl::fromLocalFile(imagePath).toEncoded() + "\r\n", QStringLiteral("text/uri-list"));
         },
         false},
    };

    // The images' home is their own: a start there makes the thumbnails an
    // earlier stop cut short, whose decode the next stop may wait for.
    QTemporaryDir home;
    QTemporaryDir imagesHome;
    shelltest::LateLines late;
    constexpr int kStops = 30;
    for (int stop = 0; stop < kStops; ++stop) {
        const Moment& moment = moments[size_t(stop) % moments.size()];
        const shelltest::StopSignal& signal =
            shelltest::kStopSignals[size_t(stop) / moments.size() % std::size(shelltest::kStopSignals)];
        SCOPED_TRACE(std::string("stop ") + std::to_string(stop + 1) + ": " + moment.name + ", " + signal.name);
        QTemporaryDir freshHome;
        PeluProcess pelu;
        pelu.useHome(moment.freshHome ? freshHome.path() : moment.endsAtOnce ? home.path() : imagesHome.path());
        late.clear();
        late.giveTo(pelu);
        qputenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS", "1");
        const bool started =
            pelu.start(QString(), moment.asAtLogin ? QStringList{QStringLiteral("--from-login-item")} : QStringList{});
        qunsetenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS");
        ASSERT_TRUE(started);
        ASSERT_NO_FATAL_FAILURE(moment.reach(pelu));

        // Work that ended before the stop was not cut short by it.
        const bool cutShort = moment.cutShort && pelu.count(moment.cutShort) == 0;
        pelu.stop(signal.number);
        ASSERT_FALSE(pelu.running()) << pelu.log().constData();
        const QByteArray log = pelu.log();
        EXPECT_FALSE(pelu.crashed()) << log.constData();
        EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
        const qsizetype goodbye = log.indexOf("👋 Pelu stopped");
        EXPECT_GE(goodbye, 0) << log.constData();
        for (const char* fault : kFaultsInLog) {
            EXPECT_FALSE(log.contains(fault)) << fault << "\n" << log.constData();
        }
        // The look-ups, reads and decodes ended before the services went:
        // nothing is heard from after the goodbye, in the log or past it.
        EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(log)) << log.constData();
        EXPECT_EQ(late.read().toStdString(), "") << "logged after the goodbye";
        // The stop ends held work at once rather than waiting for it.
        if (moment.endsAtOnce) {
            EXPECT_FALSE(log.contains("后台任务未能按时结束")) << log.constData();
        }
        if (cutShort) {
            EXPECT_FALSE(log.contains(moment.cutShort)) << log.constData();
        }
        if (HasFailure()) {
            break;
        }
    }
}

// A SIGTERM that comes before the event loop runs, here while the launch
// waits for another one that holds the instance lock and is still starting:
// once that one is gone, Pelu starts, stops at once and says goodbye.
TEST(StopX11, SigtermBeforeTheEventLoopEndsPeluCleanly) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QFile::remove(PeluAppSingleInstance::serverPath());
    const QByteArray lockPath = QFile::encodeName(PeluAppSingleInstance::lockPath());
    int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, lockPath.constData(), IN_OPEN), 0);

    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start());
    // Its launch tried the lock: it is well into its start, its loop not running.
    char events[4096];
    const bool tried = waitUntil([&] { return ::read(watch, events, sizeof events) > 0 || !pelu.running(); },
                                 std::chrono::seconds(60));
    ::close(watch);
    ASSERT_TRUE(tried && pelu.running()) << pelu.log().constData();
    ::kill(static_cast<pid_t>(pelu.pid()), SIGTERM);
    ::close(lock);

    ASSERT_TRUE(pelu.finished(std::chrono::seconds(60))) << pelu.log().constData();
    const QByteArray log = pelu.log();
    EXPECT_FALSE(pelu.crashed()) << log.constData();
    EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
    EXPECT_TRUE(log.contains("👋 Pelu stopped")) << log.constData();
    for (const char* fault : kFaultsInLog) {
        EXPECT_FALSE(log.contains(fault)) << fault << "\n" << log.constData();
    }
}

namespace {

// The signals a thread or process keeps blocked (SigBlk in its status file),
// or none once it has gone.
std::optional<quint64> blockedSignals(const QString& statusPath) { return shelltest::signalMask(statusPath, "SigBlk:"); }

// The processes whose parent is `parent`.
std::vector<QString> childrenOf(qint64 parent) {
    std::vector<QString> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent) {
            children.push_back(entry);
        }
    }
    return children;
}

}  // namespace

// Whatever its threads are doing, the web engine's too, none of them is
// handed SIGTERM, SIGINT or SIGHUP but the one Pelu keeps for them: a thread held up
// elsewhere cannot keep the stop from beginning. The programs it starts get
// them as usual.
TEST(StopX11, OneThreadOfItsOwnTakesTheStopSignals) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    // A page the web engine is still reading at the stop: it runs its own
    // threads and programs meanwhile.
    enrichtest::LoopbackHttpServer server;
    routeUnfinishedPage(server);

    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    qputenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS", "1");
    const bool started = pelu.start();
    qunsetenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS");
    ASSERT_TRUE(started);
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动", 1, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(capturetest::copyWithXclip(server.origin().toUtf8() + "/unfinished", QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor("/never.js").empty(); }, std::chrono::seconds(120)))
        << pelu.log().constData();
    std::vector<QString> programs;
    ASSERT_TRUE(waitUntil([&] { return !(programs = childrenOf(pelu.pid())).empty() || !pelu.running(); },
                          std::chrono::seconds(120)));
    ASSERT_TRUE(pelu.running()) << pelu.log().constData();

    const QString tasks = QStringLiteral("/proc/%1/task").arg(pelu.pid());
    int threads = 0;
    int takers = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<quint64> blocked = blockedSignals(tasks + QLatin1Char('/') + task + "/status");
        if (!blocked) {
            continue;  // ended meanwhile
        }
        ++threads;
        QFile nameFile(tasks + QLatin1Char('/') + task + "/comm");
        const QByteArray name = nameFile.open(QIODevice::ReadOnly) ? nameFile.readAll().trimmed() : QByteArray();
        if ((*blocked & kStopSignalMask) != kStopSignalMask) {
            // While it waits for them, they are open to it alone.
            EXPECT_EQ(name.toStdString(), "stop-signals") << "thread " << qPrintable(task) << " is handed the stop signals";
            ++takers;
        }
    }
    EXPECT_GT(threads, 1);
    EXPECT_EQ(takers, 1);
    for (const QString& program : programs) {
        const std::optional<quint64> blocked = blockedSignals(QStringLiteral("/proc/%1/status").arg(program));
        EXPECT_EQ(blocked.value_or(0) & kStopSignalMask, 0u) << "program " << qPrintable(program) << " started with them blocked";
    }

    ::kill(static_cast<pid_t>(pelu.pid()), SIGTERM);
    ASSERT_TRUE(pelu.finished(std::chrono::seconds(120))) << pelu.log().constData();
    const QByteArray log = pelu.log();
    EXPECT_FALSE(pelu.crashed()) << log.constData();
    EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
    EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(log)) << log.constData();
}

// The video tool Pelu starts (ffmpeg, for a video its libraries cannot read
// in full: here one with only a sound track) begins with the stop signals
// open, as any program a session starts: Qt starts it without the fork
// handlers that open them after a fork.
TEST(StopX11, TheVideoToolItStartsHasTheStopSignalsOpen) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir files;
    const QString video = files.filePath(QStringLiteral("sound only.mkv"));
    const pelutest::CommandResult made = pelutest::runCommand(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=8000:cl=mono"),
         QStringLiteral("-t"), QStringLiteral("0.5"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), video},
        std::chrono::seconds(120));
    ASSERT_TRUE(made.succeeded) << made.errors.constData();
    // The ffmpeg Pelu finds first: it writes the signals it has blocked.
    const QString tools = files.filePath(QStringLiteral("tools"));
    const QString blockedFile = files.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(pelutest::writeFile(tools + QStringLiteral("/ffmpeg"),
                                    "#!/bin/sh\nexec grep SigBlk /proc/self/status > '" + QFile::encodeName(blockedFile) +
                                        ".part'\n"));
    ASSERT_TRUE(QFile::setPermissions(tools + QStringLiteral("/ffmpeg"), QFile::ReadOwner | QFile::ExeOwner));

    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    pelu.setEnvironment(QStringLiteral("PATH"), tools + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动", 1, std::chrono::seconds(120))) << pelu.log().constData();
    ASSERT_TRUE(capturetest::copyWithXclip(QUrl::fromLocalFile(video).toEncoded() + "\r\n",
                                           QStringLiteral("text/uri-list")));
    const QString written = blockedFile + QStringLiteral(".part");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(written).size() > 0; }, std::chrono::seconds(120)))
        << "pelu did not start the video tool:\n" << pelu.log().constData();
    QFile status(written);
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray line = status.readAll();
    bool read = false;
    const quint64 blocked = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(&read, 16);
    ASSERT_TRUE(read) << line.constData();
    EXPECT_EQ(blocked & kStopSignalMask, 0u) << "started with them blocked: " << line.constData();

    pelu.stop();
    ASSERT_FALSE(pelu.running());
    EXPECT_EQ(pelu.exitCode(), 0) << pelu.log().constData();
}
