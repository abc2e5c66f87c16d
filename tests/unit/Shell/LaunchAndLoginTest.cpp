#include "PeluAppSingleInstance.h"
#include "Platform/LoginItem/XdgAutostartLoginItem.h"
#include "support/TestEnvironment.h"

#include "unit/Shell/ShellTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(LoginItem, TheAutostartEntryCarriesTheFlagAndOnlyThatFlagMarksALoginLaunch) {
    XdgAutostartLoginItem item(QStringLiteral("/opt/Pelu App/pelu"), {QStringLiteral("pelu")});
    EXPECT_FALSE(item.launchedFromLoginItem());
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Pelu App/pelu\" --from-login-item\n")));
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());

    EXPECT_TRUE(XdgAutostartLoginItem(QStringLiteral("/x"), {QStringLiteral("pelu"), LoginItem::launchFlag()})
                    .launchedFromLoginItem());
    // The program's own name is not an argument.
    EXPECT_FALSE(XdgAutostartLoginItem(QStringLiteral("/x"), {LoginItem::launchFlag()}).launchedFromLoginItem());
}

TEST(LoginItem, ExecArgumentsAreQuotedForTheDesktopEntry) {
    EXPECT_EQ(XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("/a b/c")), QStringLiteral("\"/a b/c\""));
    EXPECT_EQ(XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("/x$y\"z%")),
              QStringLiteral("\"/x\\\\$y\\\\\"z%%\""));
    EXPECT_EQ(XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("a\\b")), QStringLiteral("\"a\\\\\\\\b\""));
}

TEST(SingleInstance, ASecondLaunchAsksTheFirstToReopen) {
    PeluAppSingleInstance instance;
    ASSERT_TRUE(instance.listen());
    QSignalSpy reopen(&instance, &PeluAppSingleInstance::reopenRequested);
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
    ASSERT_TRUE(pelutest::waitUntil([&] { return reopen.count() == 1; }));
}

TEST(SingleInstance, AnythingElseOnTheSocketIsIgnored) {
    PeluAppSingleInstance instance;
    ASSERT_TRUE(instance.listen());
    QSignalSpy reopen(&instance, &PeluAppSingleInstance::reopenRequested);
    // Each is refused and the connection dropped as soon as it cannot become
    // the message any more.
    const QByteArray wrong[] = {"reopen please, and then rm -rf\n", "\n", "REOPEN\n", "reopen\r\n",
                                "reopen\nreopen\n", QByteArray(200, 'x')};
    for (const QByteArray& message : wrong) {
        QLocalSocket socket;
        socket.connectToServer(PeluAppSingleInstance::serverPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        EXPECT_TRUE(pelutest::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << message.constData();
    }
    // A peer that leaves in the middle of the message asks for nothing either.
    {
        QLocalSocket socket;
        socket.connectToServer(PeluAppSingleInstance::serverPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write("reop");
        socket.waitForBytesWritten(1000);
    }
    // The server still answers, and only the real message counts.
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
    ASSERT_TRUE(pelutest::waitUntil([&] { return reopen.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reopen.count(), 1);
}

// Only one holder of the lock at a time; letting it go (as Quit does before
// the services are taken down) hands it to the next launch at once, and the
// socket goes with it.
TEST(SingleInstance, TheLockHasOneHolderAndReleaseHandsItOn) {
    auto first = std::make_unique<PeluAppSingleInstance>();
    ASSERT_EQ(first->start(), PeluAppSingleInstance::Role::running);
    PeluAppSingleInstance second;
    EXPECT_EQ(second.claim(), PeluAppSingleInstance::Claim::heldElsewhere);
    QSignalSpy reopen(first.get(), &PeluAppSingleInstance::reopenRequested);
    EXPECT_EQ(second.start(200), PeluAppSingleInstance::Role::handedOver);
    EXPECT_TRUE(reopen.wait(5000));

    first->release();
    EXPECT_FALSE(QFileInfo::exists(PeluAppSingleInstance::serverPath()));
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));
    EXPECT_EQ(second.start(200), PeluAppSingleInstance::Role::running);
    EXPECT_EQ(second.claim(), PeluAppSingleInstance::Claim::held);
    first.reset();  // a released instance leaves the new one's socket alone
    EXPECT_TRUE(QFileInfo::exists(PeluAppSingleInstance::serverPath()));
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
}

TEST(SingleInstance, OneSocketPerXDisplay) {
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", ":0"},          {":0.0", ":0"},   {":0.1", ":0"},          {"unix:0", ":0"},
        {":57", ":57"},        {"host:1.0", "host:1"}, {"/tmp/launch/org.x:0", "_tmp_launch_org.x:0"},
        {"", ""},              {"nonsense", ""}, {":", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeluAppSingleInstance::displayKey(QString::fromLatin1(c.display)), QString::fromLatin1(c.key))
            << c.display;
    }
}

TEST(SingleInstance, ALeftoverSocketFromACrashIsReplacedALiveOneIsNot) {
    // What a crashed instance leaves: a socket file that nobody listens on.
    const QByteArray path = QFile::encodeName(PeluAppSingleInstance::serverPath());
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));

    auto first = std::make_unique<PeluAppSingleInstance>();
    ASSERT_TRUE(first->listen());
    QSignalSpy reopen(first.get(), &PeluAppSingleInstance::reopenRequested);
    // A second one does not take the socket of a running instance.
    {
        LogCapture log;
        PeluAppSingleInstance second;
        EXPECT_FALSE(second.listen());
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("another instance listens on it")));
    }
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
    EXPECT_TRUE(pelutest::waitUntil([&] { return reopen.count() == 1; }));

    // Closing removes the socket, and the next one starts afresh.
    first.reset();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));
    PeluAppSingleInstance third;
    EXPECT_TRUE(third.listen());
}

}  // namespace
