// Pelu stopped by SIGTERM, as a logout ends it, in a MATE-like session
// (marco, the MATE settings daemon, a tray, XDG_CURRENT_DESKTOP=MATE): in
// every state it can be in, right after start, with its launch hint or its
// panel up, while a link is looked up, while a page is read by the web
// engine, while a large copied image or file is read, the process ends with
// status 0, every thread it ran ended before what it used went, and nothing
// of its work runs past its goodbye.
#include "support/ExternalCommand.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"
#include "support/XvfbServer.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// What a stop's log must never hold: an abort, a crash, a sanitizer's
// report, Qt's word that a thread or a lock outlived its owner.
const char* const kFaultsInLog[] = {
    "QMutex: destroying locked mutex", "terminate called", "Aborted", "Segmentation fault",
    "QThread: Destroyed while thread", "Sanitizer", "runtime error:", "Release of profile requested",
    "QObject::~QObject: Timers cannot be stopped", "QEventLoop: Cannot be used without QApplication"};

// The window manager, settings daemon and tray of a MATE session on the
// test's display and bus.
class MateSession {
public:
    bool start() {
        qputenv("XDG_CURRENT_DESKTOP", "MATE");
        // Marco keeps the keyboard on a window of its own other than the one
        // it announces itself with: its announcement is the sign.
        if (!windowManager_.start(QStringLiteral("marco"), {QStringLiteral("--no-composite")}) ||
            !waitUntil(
                [] {
                    return pelutest::runCommand(QStringLiteral("xprop"),
                                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                                                std::chrono::seconds(30))
                        .output.contains("window id");
                },
                std::chrono::seconds(60))) {
            ADD_FAILURE() << "marco did not start";
            return false;
        }
        if (!settingsDaemon_.start(QStringLiteral("mate-settings-daemon"), {}) ||
            !waitUntil(
                [] {
                    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                        QStringLiteral("org.mate.SettingsDaemon"));
                },
                std::chrono::seconds(60))) {
            ADD_FAILURE() << "the MATE settings daemon did not start";
            return false;
        }
        return tray_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                               QStringLiteral("right"), QStringLiteral("--widthtype"),
                                               QStringLiteral("request")}) &&
               waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60));
    }

    ~MateSession() {
        tray_.stop();
        settingsDaemon_.stop();
        windowManager_.stop();
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

private:
    pelutest::BackgroundProgram windowManager_;
    pelutest::BackgroundProgram settingsDaemon_;
    pelutest::BackgroundProgram tray_;
};

// One state a stop comes in: how Pelu is started and brought there.
struct Moment {
    const char* name;
    bool freshHome;    // a first start: example clips, their link looked up
    bool asAtLogin;    // started as at login (no launch hint)
    std::function<void(PeluProcess&)> reach;
};

}  // namespace

TEST(StopX11, SigtermEndsPeluCleanlyInEveryState) {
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

    // A large image, copied as an image and as a file.
    QTemporaryDir files;
    const QString imagePath = files.filePath(QStringLiteral("large.png"));
    const QByteArray image = pelutest::solidColourPng(QSize(8000, 6000), QColor(40, 120, 200));
    ASSERT_TRUE(pelutest::writeFile(imagePath, image));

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
         [&](PeluProcess& pelu) { waitFor(pelu, "Pelu Application Support Directory"); }},
        // The hint waits for the tray item's place; the stop comes while it does.
        {"launch hint on its way", true, false, [&](PeluProcess& pelu) { waitFor(pelu, "📌 菜单栏图标已安装"); }},
        {"panel shown", false, true,
         [&](PeluProcess& pelu) {
             waitFor(pelu, "剪贴板轮询已启动");
             PeluProcess again;  // a second launch asks the running one for its panel
             ASSERT_TRUE(again.start());
             ASSERT_TRUE(again.finished(std::chrono::seconds(120))) << again.log().constData();
             waitFor(pelu, "🪟 主面板已创建/更新");
         }},
        {"link being looked up", false, true, [&](PeluProcess& pelu) { copiedLink(pelu, "/slow"); }},
        {"page being read by the web engine", false, true,
         [&](PeluProcess& pelu) {
             copiedLink(pelu, "/untitled");
             waitFor(pelu, "🌐 使用 WebView 获取meta信息");
         }},
        {"image being read", false, true,
         [&](PeluProcess& pelu) { copied(pelu, image, QStringLiteral("image/png")); }},
        {"file being read", false, true,
         [&](PeluProcess& pelu) {
             copied(pelu, QUrl::fromLocalFile(imagePath).toEncoded() + "\r\n", QStringLiteral("text/uri-list"));
         }},
    };

    QTemporaryDir home;
    constexpr int kStops = 25;
    for (int stop = 0; stop < kStops; ++stop) {
        const Moment& moment = moments[size_t(stop) % moments.size()];
        SCOPED_TRACE(std::string("stop ") + std::to_string(stop + 1) + ": " + moment.name);
        QTemporaryDir freshHome;
        PeluProcess pelu;
        pelu.useHome(moment.freshHome ? freshHome.path() : home.path());
        qputenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS", "1");
        const bool started =
            pelu.start(QString(), moment.asAtLogin ? QStringList{QStringLiteral("--from-login-item")} : QStringList{});
        qunsetenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS");
        ASSERT_TRUE(started);
        ASSERT_NO_FATAL_FAILURE(moment.reach(pelu));

        pelu.stop();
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
        // none of them is heard from after the goodbye.
        const QByteArray after = goodbye >= 0 ? log.mid(goodbye) : QByteArray();
        for (const char* work : {"🌐", "🔗", "WebView", "⏰", "🖼️", "✅"}) {
            EXPECT_FALSE(after.contains(work)) << work << " after the goodbye:\n" << log.constData();
        }
        if (HasFailure()) {
            break;
        }
    }
}
