/*
 * Covers how the program is started and kept to one instance: the autostart entry for login, the
 * index of installed desktop entries, and the lock and socket that belong to an X display. The
 * login tests begin with the text functions that quote, read and correct an Exec value, then let
 * an item apply them to the entry on disk. The single-instance tests play both the running program
 * and the second launch in one process. They share one entry path and one socket path, so each
 * test counts on the earlier ones having left nothing behind.
 */
#include "PeluAppSingleInstance.h"
#include "Platform/LoginItem/XdgAutostartLoginItem.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "support/TestEnvironment.h"

#include "unit/Shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(LoginItem, TheAutostartEntryCarriesTheFlagAndOnlyThatFlagMarksALoginLaunch) {
    // The item gets the program's path and the process's arguments separately: the path goes into
    // the entry, while the arguments alone decide launchedFromLoginItem. Switching the entry on
    // therefore does not turn this launch into a login launch.
    XdgAutostartLoginItem item(QStringLiteral("/opt/Pelu App/pelu"), {QStringLiteral("pelu")});
    EXPECT_FALSE(item.launchedFromLoginItem());
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The path holds a space, so it must be quoted to stay one argument; the flag follows outside
    // the quotes as an argument of its own.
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
    // Two layers of escaping apply. Inside the quotes a dollar sign or a quote gets a backslash,
    // and that backslash is doubled because the value is also a desktop entry string. A percent
    // sign is doubled, since a single one would start a field code.
    EXPECT_EQ(XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("/x$y\"z%")),
              QStringLiteral("\"/x\\\\$y\\\\\"z%%\""));
    // One backslash becomes two by the quoting and four by the string escaping; the C++ literal
    // doubles them once more to eight.
    EXPECT_EQ(XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("a\\b")), QStringLiteral("\"a\\\\\\\\b\""));
}

TEST(LoginItem, OnlyTheMainGroupCanSwitchTheEntryOff) {
    // An entry counts as enabled unless its main group says otherwise, and either key can switch
    // it off alone. Case, blanks around key and value, and CRLF line ends make no difference.
    // Lines without a key or without an equals sign are passed over rather than making the entry
    // invalid.
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nExec=pelu\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\r\n  Hidden = TRUE  \r\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        // Another group's keys, and keys before any group, are not the entry's.
        {"Hidden=true\n[Desktop Entry]\nExec=pelu\n[Desktop Action off]\nHidden=true\n", true},
        {"[Desktop Entry]\n=true\nHidden\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::isEntryEnabled(QString::fromUtf8(c.text)), c.enabled) << c.text;
    }
}

TEST(LoginItem, TheProgramOfAnExecValueIsItsFirstArgumentUnquoted) {
    // What quoteExecArgument writes reads back as the same program.
    for (const QString& path : {QStringLiteral("/opt/Pelu App/pelu"), QStringLiteral("/x$y\"z%/a`b\\c"),
                                QStringLiteral("/100%% sure/pelu"), QStringLiteral(u"/home/j\u00F6rg/pelu")}) {
        // Arguments follow the quoted path, so this also checks that reading stops at the closing
        // quote. The two percent signs in the third path belong to its name: they are written as
        // four and must come back as two.
        EXPECT_EQ(XdgAutostartLoginItem::execProgram(XdgAutostartLoginItem::quoteExecArgument(path) +
                                                     QStringLiteral(" --from-login-item %U")),
                  path)
            << qPrintable(path);
    }
    // The string escapes are undone first, then the quoting, so two backslashes before a blank
    // become one that escapes it. Quoted and unquoted pieces that touch form one argument: "/a
    // b"/c gives /a b/c. An unclosed quote, an empty value or an empty first argument names no
    // program, which is nullopt and not an empty string.
    const struct {
        const char* exec;
        std::optional<QString> program;
    } cases[] = {
        {"/usr/bin/pelu --from-login-item", QStringLiteral("/usr/bin/pelu")},
        {"  pelu", QStringLiteral("pelu")},
        {"\"/a b\"/c d", QStringLiteral("/a b/c")},
        {"/a\\\\ b/pelu x", QStringLiteral("/a b/pelu")},  // a backslash outside quotes escapes the space
        {"'/a b/pelu' x", QStringLiteral("/a b/pelu")},
        {"/a\\tb", QStringLiteral("/a")},                 // \t of the string is a blank
        {"\"/never closed --from-login-item", std::nullopt},
        {"'/never closed", std::nullopt},
        {"", std::nullopt},
        {"\"\" x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::execProgram(QString::fromUtf8(c.exec)), c.program) << c.exec;
    }
}

TEST(LoginItem, AnEntryNamingAMissingProgramNamesTheRunningOneAndKeepsTheRest) {
    const QString running = QStringLiteral("/home/u/Pelu App/pelu");
    // Answers in place of the disk and PATH, so the cases depend on nothing installed. The running
    // program is in the list, which is why an entry that already names it is left alone.
    const auto exists = [](const QString& program) {
        return program == QLatin1String("/opt/pelu/bin/pelu") || program == QLatin1String("pelu") ||
               program == QLatin1String("env") || program == QLatin1String("/home/u/Pelu App/pelu");
    };
    // The running path as it must appear in the entry: it holds a space, so it is quoted even
    // where the old path was not.
    const QByteArray now = "\"/home/u/Pelu App/pelu\"";
    // Only the bytes of the first Exec argument in the main group may change. Double blanks, CRLF,
    // a missing last newline, bytes that are not UTF-8 on other lines and Exec keys outside the
    // group come through untouched, so the entry is handled as bytes and not decoded as a whole.
    // An Exec value that cannot be read reliably leaves the entry alone. With env in front, env is
    // the program and exists, so the missing path behind it does not count.
    const struct {
        const char* what;
        QByteArray entry;
        std::optional<QByteArray> after;  // nullopt: left as it is
    } cases[] = {
        {"the entry Pelu writes", XdgAutostartLoginItem::entryText(QStringLiteral("/nonexistent/build/pelu")).toUtf8(),
         XdgAutostartLoginItem::entryText(running).toUtf8()},
        {"a quoted path with spaces and escapes",
         "[Desktop Entry]\nExec=" +
             XdgAutostartLoginItem::quoteExecArgument(QStringLiteral("/gone/my $dir/pelu")).toUtf8() +
             " --from-login-item\n",
         "[Desktop Entry]\nExec=" + now + " --from-login-item\n"},
        {"an unquoted path, its arguments, field codes and blanks kept",
         "[Desktop Entry]\nExec = /gone/pelu  --from-login-item %U \r\nName=Pelu\r\n",
         "[Desktop Entry]\nExec = " + now + "  --from-login-item %U \r\nName=Pelu\r\n"},
        {"single quotes", "[Desktop Entry]\nExec='/gone dir/pelu' --from-login-item",
         "[Desktop Entry]\nExec=" + now + " --from-login-item"},
        {"other keys, comments, groups and a hidden entry kept",
         "# Exec=/gone/pelu\nExec=/gone/pelu\n[Desktop Entry]\nType=Application\nName[de]=P\xC3\xA9lu\nHidden=true\n"
         "Exec=\"/gone/pelu\" --from-login-item\nX-GNOME-Autostart-enabled=false\n\n[Desktop Action New]\n"
         "Exec=/gone/pelu --new\n",
         "# Exec=/gone/pelu\nExec=/gone/pelu\n[Desktop Entry]\nType=Application\nName[de]=P\xC3\xA9lu\nHidden=true\n"
         "Exec=" + now + " --from-login-item\nX-GNOME-Autostart-enabled=false\n\n[Desktop Action New]\n"
         "Exec=/gone/pelu --new\n"},
        {"a line that is not UTF-8 elsewhere", "[Desktop Entry]\nComment=caf\xE9\nExec=/gone/pelu\n",
         "[Desktop Entry]\nComment=caf\xE9\nExec=" + now + "\n"},
        {"an existing program", "[Desktop Entry]\nExec=/opt/pelu/bin/pelu --from-login-item\n", std::nullopt},
        {"a name found on PATH", "[Desktop Entry]\nExec=pelu --from-login-item\n", std::nullopt},
        {"a program that starts Pelu", "[Desktop Entry]\nExec=env A=1 /gone/pelu\n", std::nullopt},
        {"the running program already", "[Desktop Entry]\nExec=" + now + " --from-login-item\n", std::nullopt},
        {"a quote left open", "[Desktop Entry]\nExec=\"/gone/pelu --from-login-item\n", std::nullopt},
        {"an Exec line that is not UTF-8", "[Desktop Entry]\nExec=/gone/caf\xE9/pelu\n", std::nullopt},
        {"no Exec", "[Desktop Entry]\nName=Pelu\nExec=\n", std::nullopt},
        {"nothing at all", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::entryFollowingProgram(c.entry, running, exists), c.after) << c.what;
    }
}

TEST(LoginItem, ProgramsExistAsExecutableFilesOrOnPath) {
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has created an empty file without execute permission, which is all this
    // case needs.
    file.close();
    const QString dangling = folder.filePath(QStringLiteral("dangling"));
    // The target is never created, so the link itself is there but leads to no file.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nothing")), dangling));
    // A name without a slash is looked up on PATH, as sh is. Being executable is not enough: a
    // folder usually has that permission too, yet it is no program.
    const struct {
        QString program;
        bool exists;
    } cases[] = {
        {QStringLiteral("/bin/sh"), true},
        {QStringLiteral("sh"), true},
        {QCoreApplication::applicationFilePath(), true},
        {QStringLiteral("/nonexistent/build/pelu"), false},
        {plain, false},  // not executable
        {folder.path(), false},
        {dangling, false},
        {QStringLiteral("no-such-program-for-pelu"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XdgAutostartLoginItem::programExists(c.program), c.exists) << qPrintable(c.program);
    }
}

// The entry is rewritten only if it is there, its program is missing and the running program
// exists. The stages below begin with a case where all three hold, then break one at a time.
TEST(LoginItem, TheEntryOnDiskFollowsTheRunningProgramAndKeepsItsMode) {
    // The test binary itself serves as the running program, since it is sure to exist and to be
    // executable.
    const QString running = QCoreApplication::applicationFilePath();
    XdgAutostartLoginItem item(running, {QStringLiteral("pelu")});
    const QString path = item.entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Removing the old file first gives each stage a new one. Mode 0600 differs from what a new
    // file usually gets, so a rewrite that forgets to carry the mode over shows up. ASSERT returns
    // from the lambda alone, which must therefore return nothing.
    const auto plant = [&](const QByteArray& bytes) {
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    };
    const auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto status = [&] {
        // Zeroed, so that a failed stat yields mode 0 and the check for 0600 does not pass by
        // chance.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info;
    };

    // The extra key is one entryText does not write here; it would be lost if the entry were
    // generated anew instead of having its program replaced.
    const QByteArray moved = XdgAutostartLoginItem::entryText(QStringLiteral("/nonexistent/build/pelu")).toUtf8() +
                             "X-Own-Key=kept\n";
    plant(moved);
    item.followRunningProgram();
    EXPECT_EQ(read(), XdgAutostartLoginItem::entryText(running).toUtf8() + "X-Own-Key=kept\n");
    // The mask drops the file type from st_mode and keeps the permission bits.
    EXPECT_EQ(status().st_mode & 07777, 0600u);
    EXPECT_TRUE(item.isEnabled());

    // An entry that names a program that exists is not written at all.
    const QByteArray other = "[Desktop Entry]\nExec=/bin/sh -c true\n";
    plant(other);
    const struct stat before = status();
    item.followRunningProgram();
    EXPECT_EQ(read(), other);
    // Equal bytes alone would not rule out a rewrite: a new file moved into place has another
    // inode even with the same contents.
    EXPECT_EQ(status().st_ino, before.st_ino);

    // A running program that is itself gone is no better a name.
    plant(moved);
    XdgAutostartLoginItem(QStringLiteral("/nonexistent/other/pelu"), {}).followRunningProgram();
    EXPECT_EQ(read(), moved);

    // Without an entry nothing is written.
    ASSERT_TRUE(QFile::remove(path));
    item.followRunningProgram();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DesktopEntryIndex, ReadsTheMainGroupOfEachFileAndLeavesHiddenEntriesOut) {
    QTemporaryDir folder;
    // Creates the subfolder where a name has one. The file is closed when the lambda returns, so
    // its contents are on disk before the index reads them.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(folder.filePath(name)).absolutePath());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The comment and the action group repeat Name and Exec with other values, so a reader that
    // ignores groups or comments would return the wrong ones. Blanks around the name and the CRLF
    // line ends must not end up in the values.
    write(QStringLiteral("org.example.Editor.desktop"),
          "# Name=Comment\r\n[Desktop Entry]\r\nName = Example Editor \r\nExec=\"/opt/ex/editor\" %F\r\n"
          "StartupWMClass=ExEdit\r\nIcon=ex-editor\r\n[Desktop Action new]\r\nName=New Window\r\nExec=other\r\n");
    write(QStringLiteral("tools/helper.desktop"), "[Desktop Entry]\nName=Helper\nExec=helper\nNoDisplay=true\n");
    write(QStringLiteral("gone.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
    write(QStringLiteral("nameless.desktop"), "[Desktop Action x]\nName=Only an action\n");

    DesktopEntryIndex index({folder.path()});
    // The class is written ExEdit in the file, so finding it as exedit shows that case is ignored.
    const std::optional<DesktopEntryIndex::Entry> editor = index.find(QStringLiteral("exedit"), {}, {});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->id, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(editor->name, QStringLiteral("Example Editor"));
    // The program is the last part of the Exec path, without its folder, quotes or field code.
    EXPECT_EQ(editor->program, QStringLiteral("editor"));
    EXPECT_EQ(editor->icon, QStringLiteral("ex-editor"));
    EXPECT_FALSE(editor->noDisplay);
    const std::optional<DesktopEntryIndex::Entry> helper = index.find({}, {}, QStringLiteral("helper"));
    ASSERT_TRUE(helper);
    // The id is the path below the folder with the slash turned into a dash and the suffix
    // removed: tools/helper.desktop becomes tools-helper.
    EXPECT_EQ(helper->id, QStringLiteral("tools-helper"));
    EXPECT_TRUE(helper->noDisplay);
    // The editor and the helper remain. NoDisplay merely marks an entry, while Hidden, or the lack
    // of a main group, keeps it out.
    EXPECT_EQ(index.entries().size(), 2);
}

TEST(SingleInstance, ASecondLaunchAsksTheFirstToReopen) {
    PeluAppSingleInstance instance;
    ASSERT_TRUE(instance.listen());
    // The spy is attached before the message goes out, so the signal cannot be missed. Both ends
    // live in this process, and waiting lets the event loop deliver what the server has received.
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
        // A new socket for each message, because the server ends the connection after refusing
        // one.
        QLocalSocket socket;
        socket.connectToServer(PeluAppSingleInstance::serverPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        // The client never disconnects by itself here, so reaching the unconnected state means the
        // server dropped it.
        EXPECT_TRUE(pelutest::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << message.constData();
    }
    // A peer that leaves in the middle of the message asks for nothing either.
    {
        QLocalSocket socket;
        socket.connectToServer(PeluAppSingleInstance::serverPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        // The end of the block destroys the socket and closes the connection with the message
        // unfinished.
        socket.write("reop");
        socket.waitForBytesWritten(1000);
    }
    // The server still answers, and only the real message counts.
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
    ASSERT_TRUE(pelutest::waitUntil([&] { return reopen.count() == 1; }));
    // The wait ends at the first signal. Another turn of the event loop gives any later one a
    // chance to arrive, so a count of exactly 1 means the refused messages added nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(reopen.count(), 1);
}

// Only one holder of the lock at a time; letting it go (as Quit does before
// the services are taken down) hands it to the next launch at once, and the
// socket goes with it.
TEST(SingleInstance, TheLockHasOneHolderAndReleaseHandsItOn) {
    // Held by pointer so that the test can destroy it at a chosen moment, while the second
    // instance is still alive.
    auto first = std::make_unique<PeluAppSingleInstance>();
    ASSERT_EQ(first->start(), PeluAppSingleInstance::Role::running);
    PeluAppSingleInstance second;
    // claim reports whether the lock could be had; start goes on from there and, when another
    // holds it, passes the request to the holder and returns handedOver.
    EXPECT_EQ(second.claim(), PeluAppSingleInstance::Claim::heldElsewhere);
    QSignalSpy reopen(first.get(), &PeluAppSingleInstance::reopenRequested);
    EXPECT_EQ(second.start(200), PeluAppSingleInstance::Role::handedOver);
    // wait accepts only a signal that comes after it is called, so the request must still be
    // waiting for the event loop when start returns.
    EXPECT_TRUE(reopen.wait(5000));

    first->release();
    // The first object still exists here: the socket must vanish by release itself and not by the
    // destructor.
    EXPECT_FALSE(QFileInfo::exists(PeluAppSingleInstance::serverPath()));
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));
    // Having handed over once does not bar an instance from taking the lock later, and claiming a
    // lock it already holds reports held again.
    EXPECT_EQ(second.start(200), PeluAppSingleInstance::Role::running);
    EXPECT_EQ(second.claim(), PeluAppSingleInstance::Claim::held);
    first.reset();  // a released instance leaves the new one's socket alone
    EXPECT_TRUE(QFileInfo::exists(PeluAppSingleInstance::serverPath()));
    EXPECT_TRUE(PeluAppSingleInstance::notifyRunningInstance());
}

TEST(SingleInstance, OneSocketPerXDisplay) {
    // The screen number is dropped, so :0.1 and :0 share a key, and a unix prefix means the same
    // as no host. A real host is kept: host:1.0 gives host:1. Slashes become underscores, which
    // leaves no path separator in the key, while the dot in org.x stays because it comes before
    // the colon. Text without a display number gives an empty key.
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
        // Strictly less leaves room for a terminating zero, which the zeroed address already holds
        // after the copied path.
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // bind creates the socket file, and closing the descriptor does not remove it. listen is
        // never called, so a connection to the file is refused.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));
    EXPECT_FALSE(PeluAppSingleInstance::notifyRunningInstance(200));

    auto first = std::make_unique<PeluAppSingleInstance>();
    // The dead file must not get in the way: listen has to replace it, as bind alone would fail on
    // a path that exists.
    ASSERT_TRUE(first->listen());
    QSignalSpy reopen(first.get(), &PeluAppSingleInstance::reopenRequested);
    // A second one does not take the socket of a running instance.
    {
        // The second instance is destroyed at the end of this block. Its failed listen and its
        // destructor must both leave the first one's socket in place, which the message sent
        // afterwards confirms.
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
