// The tests' own session bus: it starts only the services it was offered,
// never one the machine has installed (a file manager would answer where a
// test wants none), and a service it started ends with it.
#include "support/SessionBus.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using pelutest::waitUntil;
using pelutest::writeFile;

// A file manager and a notification daemon where a standard session bus looks
// for services: the user's data folder and one named in XDG_DATA_DIRS. Each
// leaves a file when it is started, and then fails.
class InstalledServices {
public:
    InstalledServices() {
        written_ = true;
        for (const QString& folder : {dir_.filePath(QStringLiteral("share/dbus-1/services")),
                                      qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dbus-1/services")}) {
            for (const char* name : {"org.freedesktop.FileManager1", "org.freedesktop.Notifications"}) {
                written_ = writeFile(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".service")),
                                     "[D-BUS Service]\nName=" + QByteArray(name) + "\nExec=/bin/sh -c \"touch '" +
                                         QFile::encodeName(trace()) + "'; exit 1\"\n") &&
                           written_;
            }
        }
    }

    bool written() const { return written_; }
    QString dataDirs() const {
        const QString installed = qEnvironmentVariable("XDG_DATA_DIRS");
        return dir_.filePath(QStringLiteral("share")) + QLatin1Char(':') +
               (installed.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : installed);
    }
    bool started() const { return QFile::exists(trace()); }

private:
    QString trace() const { return dir_.filePath(QStringLiteral("started")); }

    QTemporaryDir dir_;
    bool written_ = false;
};

}  // namespace

TEST(TestSessionBus, StartsOnlyWhatItOffersAndEndsItWithIt) {
    InstalledServices installed;
    ASSERT_TRUE(installed.written());
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", installed.dataDirs().toLocal8Bit());
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    pelutest::SessionBus bus;
    const QString lingering = QStringLiteral("com.bramblewick.pelu.test.Lingering");
    // It never takes its name: it runs until it is ended.
    ASSERT_TRUE(bus.offer(lingering, QStringLiteral("/bin/sh -c \"echo $$ > '%1'; exec sleep 600\"").arg(pidFile)));
    const bool started = bus.start();
    qputenv("XDG_DATA_DIRS", dataDirs);
    ASSERT_TRUE(started);

    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(bus.address()),
                                                               QStringLiteral("test-session-bus"));
    ASSERT_TRUE(connection.isConnected());
    const QDBusMessage names = connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    ASSERT_EQ(names.type(), QDBusMessage::ReplyMessage);
    QStringList activatable = names.arguments().value(0).toStringList();
    activatable.sort();
    EXPECT_EQ(activatable.join(QLatin1Char(' ')).toStdString(), lingering.toStdString() + " org.freedesktop.DBus");

    const QDBusMessage shown = connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems")) << QStringList{} << QString());
    EXPECT_EQ(shown.errorName().toStdString(), "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_FALSE(installed.started());

    connection.interface()->call(QDBus::NoBlock, QStringLiteral("StartServiceByName"), lingering, 0u);
    pid_t pid = 0;
    ASSERT_TRUE(waitUntil([&] {
        QFile file(pidFile);
        pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        return pid > 0;
    }));
    ASSERT_EQ(::kill(pid, 0), 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("test-session-bus"));
    bus.stop();
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the service outlived the bus";
}

// The tests of an absent file manager run on the tests' own bus, so a file
// manager installed on the machine never answers them.
TEST(TestSessionBus, NoInstalledFileManagerAnswersWhereATestHasNone) {
    InstalledServices installed;
    ASSERT_TRUE(installed.written());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), installed.dataDirs());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DetailReveal.OneAnswerFromTheFileManagerDecides")});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(240)));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_FALSE(installed.started()) << "the absent file manager's case started one the machine has";
}
