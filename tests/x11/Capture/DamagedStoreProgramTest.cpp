// The pelu program on a damaged store: it says so, keeps capturing in memory
// and leaves the file exactly as it was.
#include "Services/ClipRecordStorageService.h"
#include "Storage/ModelContainer.h"
#include "support/TestEnvironment.h"
#include "x11/Capture/X11CaptureSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

}  // namespace

TEST(CaptureDamagedStoreProgram, TellsTheUserCapturesInMemoryAndLeavesTheFileAlone) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelu");
    if (!QFileInfo::exists(program)) {
        GTEST_SKIP() << "pelu is not built beside the tests";
    }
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

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess pelu;
    pelu.setProcessEnvironment(environment);
    pelu.setProcessChannelMode(QProcess::MergedChannels);
    pelu.start(program, {QStringLiteral("--from-login-item")});
    QByteArray output;
    const auto waitFor = [&](const QByteArray& text) {
        return pelutest::waitUntil(
            [&] {
                output += pelu.readAll();
                return output.contains(text);
            },
            std::chrono::seconds(20));
    };
    ASSERT_TRUE(waitFor("🔔 History file is damaged")) << output.constData();
    EXPECT_TRUE(output.contains(store.toUtf8())) << output.constData();
    ASSERT_TRUE(waitFor("剪贴板轮询已启动")) << output.constData();

    // Past the start, whatever the first start saved of its own.
    const qsizetype from = output.size();
    ASSERT_TRUE(capturetest::copyWithXclip("copied after the damage"));
    ASSERT_TRUE(pelutest::waitUntil(
        [&] {
            output += pelu.readAll();
            return output.indexOf("✅ 文本内容已保存", from) >= 0;
        },
        std::chrono::seconds(20)))
        << output.constData();
    ::kill(static_cast<pid_t>(pelu.processId()), SIGTERM);
    ASSERT_TRUE(pelu.waitForFinished(15000));

    EXPECT_EQ(digest(store), before);
    QFile wal(store + QStringLiteral("-wal"));
    EXPECT_TRUE(!wal.exists() || wal.size() == 0);
}
