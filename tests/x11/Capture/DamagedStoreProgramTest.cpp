// The pelu program on a damaged store: it says so, keeps capturing in memory
// and leaves the file exactly as it was.
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using shelltest::PeluProcess;

namespace {

QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Copies `text` and waits until the running pelu saved it (counted past the
// start, whatever a first start saved of its own), then stops pelu, which
// SIGTERM must end cleanly.
void copyIsKeptThenStop(PeluProcess& pelu, const QByteArray& text) {
    const int saved = pelu.count("✅ 文本内容已保存");
    ASSERT_TRUE(capturetest::copyWithXclip(text));
    ASSERT_TRUE(pelu.waitForLog("✅ 文本内容已保存", saved + 1)) << pelu.log().constData();
    pelu.stop();
    ASSERT_FALSE(pelu.running());
    EXPECT_EQ(pelu.exitCode(), 0);
}

}  // namespace

TEST(CaptureDamagedStoreProgram, TellsTheUserCapturesInMemoryAndLeavesTheFileAlone) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    const QString support = home.filePath(QStringLiteral("data/com.bramblewick.pelu"));
    const QString store = support + QStringLiteral("/Data/Pelu.store");
    {
        auto container = createModelContainer(support);
        auto clips = ClipRecordStorageService::create(container);
        QList<QFuture<std::optional<QUuid>>> inserts;
        for (int i = 0; i < 1500; ++i)
            inserts.append(clips->addText(ClipRecordSource::pelu(), QStringLiteral("kept clip %1 ").arg(i).repeated(6), false));
        for (auto& insert : inserts) insert.waitForFinished();
    }
    // Cut inside the last page: the store still opens.
    ASSERT_TRUE(QFile::resize(store, QFileInfo(store).size() - 2048));
    const QByteArray before = digest(store);

    PeluProcess pelu;
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(pelu.waitForLog("🔔 History file is damaged")) << pelu.log().constData();
    EXPECT_TRUE(pelu.log().contains(store.toUtf8())) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动")) << pelu.log().constData();

    ASSERT_NO_FATAL_FAILURE(copyIsKeptThenStop(pelu, "copied after the damage"));

    EXPECT_EQ(digest(store), before);
    QFile wal(store + QStringLiteral("-wal"));
    EXPECT_TRUE(!wal.exists() || wal.size() == 0);
}

// A store folder that cannot be written at start: the run keeps its clips in
// memory and says so, naming the folder, instead of losing them at quit unseen.
TEST(CaptureDamagedStoreProgram, AReadOnlyStoreFolderIsToldNamingTheFolder) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QTemporaryDir home;
    const QString support = home.filePath(QStringLiteral("data/com.bramblewick.pelu"));
    const QString data = support + QStringLiteral("/Data");
    const QString store = data + QStringLiteral("/Pelu.store");
    {
        auto container = createModelContainer(support, {});
        auto clips = ClipRecordStorageService::create(container);
        ASSERT_TRUE(clips->addText(ClipRecordSource::pelu(), QStringLiteral("kept from before"), false).result());
    }
    const QByteArray before = digest(store);

    PeluProcess pelu;
    pelu.useHome(home.path());
    // A user's own folder made read-only; root writes through modes, so for
    // root the folder is mounted read-only where only this pelu sees it.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        const auto probe = pelutest::runCommand(QStringLiteral("unshare"),
                                                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("mount --bind -o ro \"$0\" \"$0\""), data});
        if (!probe.succeeded) GTEST_SKIP() << "cannot mount a folder read-only here";
        pelu.launchThrough({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""), data});
    } else {
        ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    ASSERT_TRUE(pelu.start(QString(), {QStringLiteral("--from-login-item")}));
    ASSERT_TRUE(pelu.waitForLog("🔔 History cannot be saved")) << pelu.log().constData();
    EXPECT_TRUE(pelu.log().contains("— Pelu cannot write its history in the folder " + data.toUtf8() + " "))
        << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog("剪贴板轮询已启动")) << pelu.log().constData();
    ASSERT_NO_FATAL_FAILURE(copyIsKeptThenStop(pelu, "copied into a read-only folder"));
    if (!asRoot) {
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(digest(store), before);
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("Pelu.store")});
}
