// A folder in the history lies on a mount that stopped answering (a network
// mount whose server went away): every look at it waits for as long as the
// mount hangs. Pelu still gets ready to capture, shows its panel by its
// shortcut, keeps every copy, and ends by SIGTERM with its goodbye, the stop's
// line naming the look it left waiting on the mount. Held in a running
// session, where the folder is then copied once more, and held before a
// start (the folder's size set back to 0, as a stop during its measuring
// leaves it, so that the start looks at it again).
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "x11/Shell/HeldMount.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/StopSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sqlite3.h>

using pelutest::waitUntil;
using shelltest::HeldMount;
using shelltest::PeluProcess;

namespace {

constexpr char kCaptureReady[] = "✅ 剪贴板轮询已启动";
constexpr char kShortcutReady[] = "✅ 全局快捷键已注册";
constexpr char kPanelOnScreen[] = "👁️ 已显示主面板";
constexpr char kFilesKept[] = "✅ 文件内容已保存";
constexpr char kSizesWritten[] = "✅ 文件大小已更新";

// Sets every stored entry's size back to 0, as a stop during the measuring
// leaves it; false when the store could not be written.
bool sizesSetBackToZero(const QString& store) {
    sqlite3* db = nullptr;
    bool done = false;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        done = sqlite3_exec(db, "UPDATE FileRecord SET size = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_changes(db) > 0;
    }
    sqlite3_close(db);
    return done;
}

// Starts pelu with the home `home` and waits until it captures and its
// shortcut is registered.
::testing::AssertionResult startedAndReady(PeluProcess& pelu, const QString& home) {
    pelu.useHome(home);
    if (!pelu.start(QString(), {QStringLiteral("--from-login-item")})) {
        return ::testing::AssertionFailure() << "pelu did not start";
    }
    for (const char* line : {kCaptureReady, kShortcutReady}) {
        if (!pelu.waitForLog(line, 1, std::chrono::seconds(120))) {
            return ::testing::AssertionFailure() << "never logged " << line << "\n" << pelu.log().constData();
        }
    }
    return ::testing::AssertionSuccess();
}

// Copies the folder at `path` as a file list, and waits until it is kept
// (the `saved`th files clip of this pelu).
::testing::AssertionResult folderCopied(PeluProcess& pelu, const QString& path, int saved) {
    if (!pelutest::copyWithXclip(QUrl::fromLocalFile(path).toEncoded() + "\r\n", QStringLiteral("text/uri-list"))) {
        return ::testing::AssertionFailure() << "xclip did not copy";
    }
    if (!pelu.waitForLog(kFilesKept, saved, std::chrono::seconds(120))) {
        return ::testing::AssertionFailure() << "the folder was not kept\n" << pelu.log().constData();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(StopX11, AFolderOnAMountThatStoppedAnsweringHoldsNeitherCaptureNorPanelNorStop) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    shelltest::MateSession session;
    ASSERT_TRUE(session.start()) << "the MATE session did not start";

    for (const bool heldBeforeTheStart : {false, true}) {
        SCOPED_TRACE(heldBeforeTheStart ? "held before a start" : "held in a running session");
        QTemporaryDir home;
        {
            SettingsStore settings(home.filePath(QStringLiteral("config/com.bramblewick.pelu/settings.json")));
            settings.setValue(SettingsKeys::hasSeededSampleData, true);
        }
        const QString mountPoint = home.filePath(QStringLiteral("mount"));
        const QString folder = mountPoint + QStringLiteral("/shared");
        HeldMount mount(mountPoint);
        if (!mount.start(QStringLiteral("shared"), true)) {
            GTEST_SKIP() << "no file system can be mounted here: " << mount.errors().constData();
        }

        // The folder copied while it answers, and measured.
        auto first = std::make_unique<PeluProcess>();
        ASSERT_TRUE(startedAndReady(*first, home.path()));
        ASSERT_TRUE(folderCopied(*first, folder, 1));
        ASSERT_TRUE(first->waitForLog(kSizesWritten, 1, std::chrono::seconds(120))) << first->log().constData();
        PeluProcess second;
        PeluProcess& pelu = heldBeforeTheStart ? second : *first;
        if (heldBeforeTheStart) {
            ASSERT_TRUE(shelltest::stoppedCleanly(*first, SIGTERM));
            first.reset();
            ASSERT_TRUE(sizesSetBackToZero(shelltest::storeIn(home.path())));
            mount.stopAnswering();
            ASSERT_TRUE(startedAndReady(pelu, home.path()));
        } else {
            mount.stopAnswering();
            // Copied again: the copy is kept though nothing about it can be
            // read, and this pelu now waits on the mount.
            ASSERT_TRUE(folderCopied(pelu, folder, 2));
        }
        ASSERT_TRUE(waitUntil([&] { return mount.holds(pelu.pid()); }, std::chrono::seconds(120)))
            << "nothing looked at the folder\n" << pelu.log().constData();

        for (int copy = 1; copy <= 3; ++copy) {
            const QByteArray text = "copied beside a hung mount " + QByteArray::number(copy);
            ASSERT_TRUE(shelltest::copiedAndKept(pelu, home.path(), text)) << text.constData() << "\n"
                                                                             << pelu.log().constData();
        }
        // The panel shows the folder's card from what the store holds.
        ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
        ASSERT_TRUE(pelu.waitForLog(kPanelOnScreen, 1, std::chrono::seconds(120))) << pelu.log().constData();

        // The stop ends within its bound, though the mount still holds a look.
        ::kill(static_cast<pid_t>(pelu.pid()), SIGTERM);
        const bool ended = pelu.finished(std::chrono::seconds(60));
        mount.letGo();
        ASSERT_TRUE(ended) << "still running with a look held:\n" << pelu.log().constData();
        const QByteArray log = pelu.log();
        EXPECT_FALSE(pelu.crashed()) << log.constData();
        EXPECT_EQ(pelu.exitCode(), 0) << log.constData();
        EXPECT_TRUE(shelltest::goodbyeIsTheLastLine(log)) << log.constData();
        // The line names what was left waiting on the folder.
        EXPECT_TRUE(shelltest::workLeftNames(log, QFile::encodeName(folder))) << log.constData();
        for (const char* fault : shelltest::kFaultsInLog) {
            EXPECT_FALSE(log.contains(fault)) << fault << "\n" << log.constData();
        }
        if (HasFailure()) break;
    }
}
