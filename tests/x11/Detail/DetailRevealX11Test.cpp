// Showing files through the file manager's D-Bus interface on the test
// process's private session bus: the GUI thread never waits for the file
// manager, and its one answer decides whether the folder is opened instead.
#include "support/TestEnvironment.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

using ClipRecordDetailWorkspace::RevealResult;
using pelutest::waitUntil;

namespace {

// A file manager on a bus connection of its own, answering ShowItems at once,
// only when told to (late), with an error, or never: it leaves the bus instead,
// as one started by the bus outside its own desktop may do.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    enum class Mode { answer, answerWhenTold, refuse, leave };

    explicit FakeFileManager(Mode mode)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"))),
          mode_(mode) {}
    ~FakeFileManager() override {
        if (!connection_.isConnected()) {
            return;
        }
        connection_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        connection_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

    bool start() {
        return connection_.isConnected() &&
               connection_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    // Returns once the bus has every reply sent so far from this connection,
    // and this process has taken in whatever the bus passed on before that:
    // the bus keeps the order of each connection's messages.
    void settle() {
        if (!connection_.isConnected()) {
            QCoreApplication::processEvents();
            return;
        }
        connection_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        QCoreApplication::processEvents();
    }

    // Sends the replies held back so far.
    void answerNow() {
        for (const QDBusMessage& reply : std::exchange(held_, {})) {
            connection_.send(reply);
            ++replies;
        }
    }

    QList<QStringList> calls;
    QStringList startupIds;
    int replies = 0;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId, const QDBusMessage& message) {
        calls.append(uris);
        startupIds.append(startupId);
        message.setDelayedReply(true);
        if (mode_ == Mode::leave) {
            // Once this call is taken in: the connection closes when its last
            // handle is dropped.
            QMetaObject::invokeMethod(this, [this] {
                connection_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
                connection_ = QDBusConnection(QStringLiteral("fake-file-manager-gone"));
                QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
            }, Qt::QueuedConnection);
            return;
        }
        const QDBusMessage reply =
            mode_ == Mode::refuse
                ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no"))
                : message.createReply();
        held_.append(reply);
        if (mode_ != Mode::answerWhenTold) {
            answerNow();
        }
    }

private:
    QDBusConnection connection_;
    Mode mode_;
    QList<QDBusMessage> held_;
};

class DetailReveal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        timeout_ = ClipRecordDetailWorkspace::fileManagerTimeoutMs();
        ClipRecordDetailWorkspace::setOpenHandler([this](const QUrl& url) {
            openedFolders.append(url);
            return folderOpens;
        });
        QFile file(dir.filePath(QStringLiteral("kept file.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        kept = QUrl::fromLocalFile(file.fileName());
    }
    void TearDown() override {
        ClipRecordDetailWorkspace::setOpenHandler({});
        ClipRecordDetailWorkspace::setFileManagerTimeoutMs(timeout_);
    }

    // Starts a reveal of the kept file and a missing one; the answer arrives later.
    void reveal(QObject* context) {
        ClipRecordDetailWorkspace::reveal({kept, QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt")))},
                                          context, [this](RevealResult result) { answers.append(result); });
    }

    QTemporaryDir dir;
    QUrl kept;
    QList<QUrl> openedFolders;
    bool folderOpens = true;
    QList<RevealResult> answers;
    int timeout_ = 0;
};

}  // namespace

TEST_F(DetailReveal, OneAnswerFromTheFileManagerDecides) {
    using Mode = FakeFileManager::Mode;
    struct Case {
        const char* name;
        std::optional<Mode> fileManager;  // none: no file manager on the bus
        int timeoutMs;
        bool folderOpens;
        RevealResult expected;
        bool folderOpened;
    };
    const Case cases[] = {
        {"answers", Mode::answer, 20000, true, RevealResult::shown, false},
        // Too late: it may still show the files, so the folder is not opened as well.
        {"answers too late", Mode::answerWhenTold, 300, true, RevealResult::noAnswer, false},
        {"refuses", Mode::refuse, 20000, true, RevealResult::shown, true},
        // Gone without an answer: it shows nothing, so the folder opens.
        {"leaves without answering", Mode::leave, 20000, true, RevealResult::shown, true},
        {"absent", std::nullopt, 20000, true, RevealResult::shown, true},
        {"absent, and nothing opens folders", std::nullopt, 20000, false, RevealResult::failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        openedFolders.clear();
        folderOpens = c.folderOpens;
        ClipRecordDetailWorkspace::setFileManagerTimeoutMs(c.timeoutMs);
        std::optional<FakeFileManager> fileManager;
        if (c.fileManager) {
            fileManager.emplace(*c.fileManager);
            ASSERT_TRUE(fileManager->start());
        }
        QObject context;
        reveal(&context);
        EXPECT_TRUE(answers.isEmpty());  // nothing waited for the bus on this thread
        ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(answers, QList<RevealResult>{c.expected});
        if (fileManager) {
            ASSERT_TRUE(waitUntil([&] { return fileManager->calls.size() == 1; }));
            EXPECT_EQ(fileManager->calls.first(), QStringList{QString::fromUtf8(kept.toEncoded())});
            // Its reply, late or not, changes nothing once the answer is given.
            fileManager->answerNow();
            ASSERT_EQ(fileManager->replies, *c.fileManager == Mode::leave ? 0 : 1);
            fileManager->settle();
        }
        EXPECT_EQ(answers.size(), 1);
        EXPECT_EQ(openedFolders.size(), c.folderOpened ? 1 : 0);
        if (c.folderOpened) {
            EXPECT_EQ(openedFolders.value(0), QUrl::fromLocalFile(dir.path()));
        }
    }
}

TEST_F(DetailReveal, NoAnswerReachesAPopoverThatHasGone) {
    FakeFileManager fileManager(FakeFileManager::Mode::answerWhenTold);
    ASSERT_TRUE(fileManager.start());
    ClipRecordDetailWorkspace::setFileManagerTimeoutMs(20000);
    auto* context = new QObject;
    reveal(context);
    ASSERT_TRUE(waitUntil([&] { return fileManager.calls.size() == 1; }));
    delete context;
    fileManager.answerNow();
    fileManager.settle();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(openedFolders.isEmpty());
}

// The window that shows the files learns the time of the click that asked for
// it, in a startup notification id ending in "_TIME" and that time: a window
// manager that prevents focus stealing then lets it come to the front. The
// file manager is told it in ShowItems, the folder's application, when no file
// manager answers, in DESKTOP_STARTUP_ID. Without a known time, no id.
TEST_F(DetailReveal, TheWindowThatShowsTheFilesLearnsTheTimeOfTheClick) {
    FakeFileManager fileManager(FakeFileManager::Mode::answer);
    ASSERT_TRUE(fileManager.start());
    for (const quint32 userTime : {quint32(0), quint32(4042424242u)}) {
        SCOPED_TRACE(userTime);
        answers.clear();
        fileManager.startupIds.clear();
        QObject context;
        ClipRecordDetailWorkspace::reveal({kept}, &context, [this](RevealResult result) { answers.append(result); },
                                          userTime);
        ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }, std::chrono::seconds(20)));
        ASSERT_EQ(fileManager.startupIds.size(), 1);
        const QString id = fileManager.startupIds.first();
        if (userTime == 0) {
            EXPECT_TRUE(id.isEmpty()) << qPrintable(id);
        } else {
            EXPECT_TRUE(id.endsWith(QStringLiteral("_TIME4042424242")) && id.size() > 15) << qPrintable(id);
        }
    }
}

TEST(DetailRevealFolder, TheFolderOpenedInPlaceOfAFileManagerLearnsTheTimeOfTheClick) {
    // No file manager on the tests' bus; folders open with a program that
    // writes down the startup id it was given.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.FileManager1")));
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("startup id"));
    const QString opener = dir.filePath(QStringLiteral("opener.sh"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$DESKTOP_STARTUP_ID\" > \"" + QFile::encodeName(written) + ".part\"\nmv \"" +
                 QFile::encodeName(written) + ".part\" \"" + QFile::encodeName(written) + "\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString entries = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(entries));
    QFile entry(entries + QStringLiteral("/pelu-test-folder-opener.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Folder Opener\nMimeType=inode/directory;\nExec=\"" +
                QFile::encodeName(opener) + "\" %u\n");
    entry.close();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile defaults(config + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ninode/directory=pelu-test-folder-opener.desktop\n");
    defaults.close();

    QFile shown(dir.filePath(QStringLiteral("shown.txt")));
    ASSERT_TRUE(shown.open(QIODevice::WriteOnly));
    shown.close();
    std::optional<RevealResult> answer;
    QObject context;
    ClipRecordDetailWorkspace::reveal({QUrl::fromLocalFile(shown.fileName())}, &context,
                                      [&](RevealResult result) { answer = result; }, 4042424242u);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*answer, RevealResult::shown);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(written); }, std::chrono::seconds(20)));
    QFile id(written);
    ASSERT_TRUE(id.open(QIODevice::ReadOnly));
    const QByteArray text = id.readAll();
    EXPECT_TRUE(text.endsWith("_TIME4042424242") && text.size() > 15) << text.constData();
}

#include "DetailRevealX11Test.moc"
