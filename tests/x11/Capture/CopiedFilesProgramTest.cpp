// The pelu program given copied files: a named pipe in a file list and an
// image that takes seconds to decode, which could hold its capture; and files
// whose names are not plain UTF-8 text.
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/FileUtils.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using capturetest::copyWithXclip;
using shelltest::PeluProcess;

namespace {

const QColor kBlue(20, 120, 200);

QByteArray fileList(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded() + "\r\n";
}

// What the stop logs when work it waited for was still running at its bound.
constexpr char kStopGaveUpWaiting[] = "后台任务未能按时结束";

// Pelu in a home of its own, capturing; without the first-start samples, so
// that every clip it saves is one the test copied.
bool startCapturing(PeluProcess& pelu, const QString& home) {
    {
        SettingsStore settings(home + QStringLiteral("/config/com.bramblewick.pelu/settings.json"));
        settings.setValue(SettingsKeys::hasSeededSampleData, true);
    }
    pelu.useHome(home);
    return pelu.start(QString(), {QStringLiteral("--from-login-item")}) && pelu.waitForLog("剪贴板轮询已启动");
}

// Sends SIGTERM; whether pelu ended within `limit`.
bool stopWithin(PeluProcess& pelu, std::chrono::milliseconds limit) {
    ::kill(static_cast<pid_t>(pelu.pid()), SIGTERM);
    return pelu.finished(limit);
}

// The file entries of the newest clip in the store a pelu that ended left in `home`.
QList<FileRecord> newestFiles(const QString& home) {
    auto container = createModelContainer(home + QStringLiteral("/data/com.bramblewick.pelu"));
    ClipRecordQueries queries(container);
    const QList<ClipRecord> history = queries.history(1);
    return history.isEmpty() ? QList<FileRecord>() : queries.files(history.first().id);
}

// The texts of the history in the store a pelu that ended left in `home`.
QStringList historyTexts(const QString& home) {
    auto container = createModelContainer(home + QStringLiteral("/data/com.bramblewick.pelu"));
    QStringList texts;
    for (const ClipRecord& clip : ClipRecordQueries(container).history()) {
        texts.append(clip.text.value_or(QString()));
    }
    return texts;
}

}  // namespace

TEST(CaptureProgram, ANamedPipeInAFileListHoldsNeitherCaptureNorQuit) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    const QString pipe = home.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PeluProcess pelu;
    ASSERT_TRUE(startCapturing(pelu, home.path())) << pelu.log().constData();

    const int files = pelu.count("✅ 文件内容已保存");
    const int texts = pelu.count("✅ 文本内容已保存");
    ASSERT_TRUE(copyWithXclip(fileList(pipe), QStringLiteral("text/uri-list")));
    const bool keptAsFile = pelu.waitForLog("✅ 文件内容已保存", files + 1);
    ASSERT_TRUE(copyWithXclip("copied after the pipe"));
    const bool nextKept = pelu.waitForLog("✅ 文本内容已保存", texts + 1);
    // The bound only catches a hang: the stop's own bound for the work it
    // waits for is ten seconds, and whether it waited is in its log.
    const bool stopped = stopWithin(pelu, 120s);
    if (!stopped) {
        // A reader held in the opening of the pipe goes on once a writer comes.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    EXPECT_TRUE(keptAsFile) << pelu.log().constData();
    EXPECT_TRUE(nextKept) << pelu.log().constData();
    ASSERT_TRUE(stopped) << "SIGTERM did not end pelu";
    EXPECT_FALSE(pelu.log().contains(kStopGaveUpWaiting)) << pelu.log().constData();
    EXPECT_EQ(pelu.exitCode(), 0);
    EXPECT_TRUE(historyTexts(home.path()).contains(QStringLiteral("copied after the pipe")));
}

TEST(CaptureProgram, CopiesMadeWhileALargeImageIsDecodedAreAllKept) {
    ASSERT_TRUE(PeluProcess::isBuilt());
    QTemporaryDir home;
    const QString image = home.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(pelutest::writeFile(image, pelutest::solidColourPng({30000, 30000}, kBlue)));
    PeluProcess pelu;
    ASSERT_TRUE(startCapturing(pelu, home.path())) << pelu.log().constData();

    const int images = pelu.count("✅ 图片内容已保存");
    const int texts = pelu.count("✅ 文本内容已保存");
    ASSERT_TRUE(copyWithXclip(fileList(image), QStringLiteral("text/uri-list")));
    ASSERT_TRUE(pelu.waitForLog("🖼️ 单个图片文件，按图片保存")) << pelu.log().constData();
    QStringList copies;
    for (int i = 1; i <= 6; ++i) {
        copies.append(QStringLiteral("copy %1 made while the image was decoded").arg(i));
        ASSERT_TRUE(copyWithXclip(copies.last().toUtf8()));
        QTest::qWait(1000);  // a copy a second, as a user makes them
    }
    EXPECT_TRUE(pelu.waitForLog("✅ 文本内容已保存", texts + 6, 240s)) << pelu.log().constData();
    EXPECT_TRUE(pelu.waitForLog("✅ 图片内容已保存", images + 1, 240s)) << pelu.log().constData();
    ASSERT_TRUE(stopWithin(pelu, 120s));
    const QStringList kept = historyTexts(home.path());
    for (const QString& copy : copies) {
        EXPECT_TRUE(kept.contains(copy)) << copy.toStdString();
    }
}

TEST(CaptureProgram, QuitDoesNotWaitForAnImageBeingDecoded) {
    ASSERT_TRUE(PeluProcess::isBuilt());
    QTemporaryDir home;
    // 45000 x 45000 pixels: tens of seconds of inflating where it is decoded whole.
    const QString image = home.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(pelutest::writeFile(image, pelutest::solidColourPng({45000, 45000}, kBlue)));
    PeluProcess pelu;
    ASSERT_TRUE(startCapturing(pelu, home.path())) << pelu.log().constData();

    const int texts = pelu.count("✅ 文本内容已保存");
    ASSERT_TRUE(copyWithXclip("copied before the image"));
    ASSERT_TRUE(pelu.waitForLog("✅ 文本内容已保存", texts + 1)) << pelu.log().constData();
    ASSERT_TRUE(copyWithXclip(fileList(image), QStringLiteral("text/uri-list")));
    ASSERT_TRUE(pelu.waitForLog("🖼️ 单个图片文件，按图片保存")) << pelu.log().constData();
    ASSERT_TRUE(stopWithin(pelu, 120s)) << "SIGTERM did not end pelu";
    // A decode that went on would hold the stop to its bound, however fast
    // the machine: tens of seconds of inflating against ten.
    EXPECT_FALSE(pelu.log().contains(kStopGaveUpWaiting)) << "quit waited for the decoding\n" << pelu.log().constData();
    EXPECT_FALSE(pelu.log().contains("✅ 图片内容已保存")) << "the decode was not cut short\n" << pelu.log().constData();
    EXPECT_EQ(pelu.exitCode(), 0);
    EXPECT_TRUE(historyTexts(home.path()).contains(QStringLiteral("copied before the image")));
}

TEST(CaptureProgram, FilesNamedInAnyBytesAreKeptWithThoseBytesAndANulNamesNone) {
    ASSERT_TRUE(PeluProcess::isBuilt());
    QTemporaryDir home;
    const QByteArray folder = QFile::encodeName(QDir(home.path()).canonicalPath());
    // U+EFE9 in UTF-8, and the Latin-1 byte that character stands for.
    const QList<QByteArray> names = {folder + "/pua-\xEE\xBF\xA9.txt", folder + "/caf\xE9.txt"};
    QByteArray list;
    for (const QByteArray& name : names) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        list += "file://" + name.toPercentEncoding("/") + "\r\n";
    }
    // Between them, an address with an escaped NUL: it names no file, not
    // even the one named like the part before the NUL.
    const QByteArray nulx = folder + "/nulx";
    ASSERT_TRUE(pelutest::writeFile(QFile::decodeName(nulx), "x"));
    list.insert(list.indexOf("\r\n") + 2, "file://" + nulx.toPercentEncoding("/") + "%00.txt\r\n");
    PeluProcess pelu;
    ASSERT_TRUE(startCapturing(pelu, home.path())) << pelu.log().constData();

    const int files = pelu.count("✅ 文件内容已保存");
    ASSERT_TRUE(copyWithXclip(list, QStringLiteral("text/uri-list")));
    EXPECT_TRUE(pelu.waitForLog("✅ 文件内容已保存", files + 1)) << pelu.log().constData();
    ASSERT_TRUE(stopWithin(pelu, 120s));
    const QList<FileRecord> kept = newestFiles(home.path());
    ASSERT_EQ(kept.size(), 2) << pelu.log().constData();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(FileUtils::nativePath(kept[i].path), names[i]) << i;
    }
}
