// Showing files through the file manager's D-Bus interface on the test
// process's private session bus: the GUI thread never waits for the file
// manager, and its one answer decides whether the folder is opened instead.
#include "support/TestEnvironment.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

using ClipRecordDetailWorkspace::RevealResult;
using pelutest::waitUntil;

namespace {

// A file manager on a bus connection of its own, answering ShowItems at once,
// only when told to (late), or with an error.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    enum class Mode { answer, answerWhenTold, refuse };

    explicit FakeFileManager(Mode mode)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"))),
          mode_(mode) {}
    ~FakeFileManager() override {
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
    int replies = 0;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId, const QDBusMessage& message) {
        Q_UNUSED(startupId);
        calls.append(uris);
        message.setDelayedReply(true);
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
            ASSERT_EQ(fileManager->replies, 1);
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

#include "DetailRevealX11Test.moc"
