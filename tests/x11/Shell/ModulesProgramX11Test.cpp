// The pelu program maps the audio, media, network and desktop-application
// libraries only when it first needs them: an idle start has none of them, a
// copy loads the sound module, a copied link the network module and a copied
// video file the media module, each loaded cleanly into the real executable
// (whose symbol table lists only what the modules use).
#include "support/ExternalCommand.h"
#include "support/LoopbackHttpServer.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

using shelltest::PeluProcess;

namespace {

// Whether the process maps a file whose name starts so.
bool maps(qint64 pid, const QString& prefix) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QList<QByteArray> lines = maps.readAll().split('\n');
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
        const qsizetype slash = line.indexOf('/');
        return slash >= 0 && QFileInfo(QString::fromUtf8(line.mid(slash))).fileName().startsWith(prefix);
    });
}

// Starts pelu as at login, in `home`, with links to this machine's own
// servers allowed (the tests serve their pages here), and waits until it
// watches the clipboard.
void startWithLocalLinks(PeluProcess& pelu, const QString& home) {
    pelu.useHome(home);
    qputenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS", "1");
    const bool started = pelu.start(QString(), {QStringLiteral("--from-login-item")});
    qunsetenv("PELU_ENRICH_ALLOW_PRIVATE_HOSTS");
    ASSERT_TRUE(started);
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动")) << pelu.log().constData();
}

}  // namespace

TEST(ModulesProgram, LibrariesAreMappedOnFirstUseAndEachModuleLoads) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    // The first start makes the example clips and looks up their link (a
    // fetch, so the network module comes in); wait for that to end. The
    // starts after it are the everyday ones.
    {
        PeluProcess first;
        first.useHome(home.path());
        ASSERT_TRUE(first.start(QString(), {QStringLiteral("--from-login-item")}));
        ASSERT_TRUE(first.waitForLog("🔗 网页元数据", 1, std::chrono::seconds(60))) << first.log().constData();
        first.stop();
    }

    PeluProcess pelu;
    ASSERT_NO_FATAL_FAILURE(startWithLocalLinks(pelu, home.path()));

    ASSERT_TRUE(maps(pelu.pid(), QStringLiteral("libQt6Widgets")));
    for (const QString& library : {QStringLiteral("libQt6Multimedia"), QStringLiteral("libpulse"),
                                   QStringLiteral("libavcodec"), QStringLiteral("libavformat"),
                                   QStringLiteral("libQt6WebEngineCore"), QStringLiteral("libgio-2.0"),
                                   QStringLiteral("libQt6Network"), QStringLiteral("libproxy"),
                                   QStringLiteral("libkrb5"), QStringLiteral("pelu_"), QStringLiteral("libLLVM")}) {
        EXPECT_FALSE(maps(pelu.pid(), library)) << library.toStdString() << " is mapped at idle";
    }

    // A copied link is looked up with the network module. The page has a
    // title, so no web view is needed after the fetch.
    enrichtest::LoopbackHttpServer server;
    server.route("/page", enrichtest::HttpResponse::html("<title>Local page</title>"));
    ASSERT_TRUE(capturetest::copyWithXclip(QStringLiteral("http://127.0.0.1:%1/page").arg(server.port()).toUtf8()));
    ASSERT_TRUE(pelu.waitForLog("🔗 网页元数据: Local page", 1, std::chrono::seconds(60))) << pelu.log().constData();
    EXPECT_EQ(pelu.count("Network module loaded"), 1) << pelu.log().constData();
    EXPECT_FALSE(server.requestsFor("/page").isEmpty());
    EXPECT_TRUE(maps(pelu.pid(), QStringLiteral("libQt6Network")));

    // A copy plays the copy sound (on by default): the sound module loads,
    // whether or not this machine has an audio output.
    const int saved = pelu.count("✅ 文本内容已保存");
    ASSERT_TRUE(capturetest::copyWithXclip("a copied text"));
    ASSERT_TRUE(pelu.waitForLog("✅ 文本内容已保存", saved + 1)) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog("Sound module loaded")) << pelu.log().constData();
    EXPECT_TRUE(maps(pelu.pid(), QStringLiteral("libQt6Multimedia")));

    // A copied video file is probed with FFmpeg's libraries from the media module.
    QTemporaryDir videos;
    const QString video = videos.filePath(QStringLiteral("clip.mp4"));
    const pelutest::CommandResult ffmpeg =
        pelutest::runCommand(QStringLiteral("ffmpeg"),
                             {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                              "testsrc=size=64x48:rate=5:duration=1", "-pix_fmt", "yuv420p", video},
                             std::chrono::seconds(60));
    ASSERT_TRUE(ffmpeg.succeeded) << ffmpeg.errors.constData();
    ASSERT_TRUE(capturetest::copyWithXclip(QUrl::fromLocalFile(video).toEncoded() + "\r\n",
                                           QStringLiteral("text/uri-list")));
    ASSERT_TRUE(pelu.waitForLog("Media module loaded")) << pelu.log().constData();
    EXPECT_TRUE(maps(pelu.pid(), QStringLiteral("libavformat")));

    EXPECT_EQ(pelu.count("unavailable"), 0) << pelu.log().constData();
    pelu.stop();
    ASSERT_FALSE(pelu.running());
    EXPECT_EQ(pelu.exitCode(), 0);  // stopped cleanly by SIGTERM
}

// The web engine module comes in quietly at its first page: as its library
// loads, the engine finds the shared GL context it looks for, and the
// program still created no GL context at start.
TEST(ModulesProgram, TheWebEngineLoadsAtItsFirstPageWithoutAWarning) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    PeluProcess pelu;
    ASSERT_NO_FATAL_FAILURE(startWithLocalLinks(pelu, home.path()));
    EXPECT_FALSE(maps(pelu.pid(), QStringLiteral("libLLVM")));

    // A page without a title is read with the web engine.
    enrichtest::LoopbackHttpServer server;
    server.route("/untitled", enrichtest::HttpResponse::html("<p>A page without a title</p>"));
    ASSERT_TRUE(capturetest::copyWithXclip(QStringLiteral("http://127.0.0.1:%1/untitled").arg(server.port()).toUtf8()));
    ASSERT_TRUE(pelu.waitForLog("Web engine module loaded", 1, std::chrono::seconds(90))) << pelu.log().constData();
    EXPECT_EQ(pelu.count("AA_ShareOpenGLContexts"), 0) << pelu.log().constData();
    EXPECT_EQ(pelu.count("initialized from a plugin"), 0);
    // The example link of the first start is looked up first, then this one.
    EXPECT_TRUE(pelu.waitForLog("🔗 网页元数据", 2, std::chrono::seconds(90))) << pelu.log().constData();
    pelu.stop();
    EXPECT_EQ(pelu.exitCode(), 0) << pelu.log().constData();
}
