#include "PeluAppSingleInstance.h"
#include "Platform/LoginItem/XdgAutostartLoginItem.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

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
    QLocalSocket socket;
    socket.connectToServer(PeluAppSingleInstance::serverPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("reopen please, and then rm -rf\n");
    socket.waitForBytesWritten(1000);
    pelutest::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                        std::chrono::milliseconds(1000));
    EXPECT_EQ(reopen.count(), 0);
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

TEST(SingleInstance, ALeftoverSocketFromACrashIsReplaced) {
    {
        PeluAppSingleInstance first;
        ASSERT_TRUE(first.listen());
    }
    // Nobody listens now; a file may be left behind. Nobody answers either.
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));
    PeluAppSingleInstance second;
    EXPECT_TRUE(second.listen());
}

}  // namespace
