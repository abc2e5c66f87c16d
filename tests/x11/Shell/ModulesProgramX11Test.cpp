// The pelu program maps the audio, media and desktop-application libraries
// only when it first needs them: an idle start has none of them, a copy
// loads the sound module and a copied video file the media module, each
// loaded cleanly into the real executable (whose symbol table lists only
// what the modules use).
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList mappedFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0) {
            files << QFileInfo(QString::fromUtf8(line.mid(slash))).fileName();
        }
    }
    files.removeDuplicates();
    return files;
}

bool maps(const QStringList& files, const QString& prefix) {
    return std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.startsWith(prefix); });
}

}  // namespace

TEST(ModulesProgram, LibrariesAreMappedOnFirstUseAndEachModuleLoads) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelu");
    if (!QFileInfo::exists(program)) {
        GTEST_SKIP() << "pelu is not built beside the tests";
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess pelu;
    pelu.setProcessEnvironment(environment);
    pelu.setProcessChannelMode(QProcess::MergedChannels);
    pelu.start(program, {QStringLiteral("--from-login-item")});
    ASSERT_TRUE(pelu.waitForStarted(10000));
    QByteArray output;
    const auto waitFor = [&](const QByteArray& text, qsizetype from = 0) {
        return pelutest::waitUntil(
            [&] {
                output += pelu.readAll();
                return output.indexOf(text, from) >= 0;
            },
            std::chrono::seconds(30));
    };
    ASSERT_TRUE(waitFor("剪贴板轮询已启动")) << output.constData();

    const QStringList idle = mappedFiles(pelu.processId());
    ASSERT_TRUE(maps(idle, QStringLiteral("libQt6Widgets"))) << idle.join(u' ').toStdString();
    for (const QString& library : {QStringLiteral("libQt6Multimedia"), QStringLiteral("libpulse"),
                                   QStringLiteral("libavcodec"), QStringLiteral("libavformat"),
                                   QStringLiteral("libQt6WebEngineCore"), QStringLiteral("libgio-2.0"),
                                   QStringLiteral("pelu_"), QStringLiteral("libLLVM")}) {
        EXPECT_FALSE(maps(idle, library)) << library.toStdString() << " is mapped at idle";
    }

    // A copy plays the copy sound (on by default): the sound module loads,
    // whether or not this machine has an audio output.
    qsizetype from = output.size();
    ASSERT_TRUE(capturetest::copyWithXclip("a copied text"));
    ASSERT_TRUE(waitFor("✅ 文本内容已保存", from)) << output.constData();
    ASSERT_TRUE(waitFor("Sound module loaded", from)) << output.constData();
    EXPECT_TRUE(maps(mappedFiles(pelu.processId()), QStringLiteral("libQt6Multimedia")));

    // A copied video file is probed with FFmpeg's libraries from the media module.
    QTemporaryDir videos;
    const QString video = videos.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                             "testsrc=size=64x48:rate=5:duration=1", "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();
    from = output.size();
    ASSERT_TRUE(capturetest::copyWithXclip(QUrl::fromLocalFile(video).toEncoded() + "\r\n",
                                           QStringLiteral("text/uri-list")));
    ASSERT_TRUE(waitFor("Media module loaded", from)) << output.constData();
    EXPECT_TRUE(maps(mappedFiles(pelu.processId()), QStringLiteral("libavformat")));

    EXPECT_FALSE(output.contains("unavailable")) << output.constData();
    ::kill(static_cast<pid_t>(pelu.processId()), SIGTERM);
    EXPECT_TRUE(pelu.waitForFinished(15000));
}
