// Files copied in a real file manager, as a user copies them: its files
// selected with Control+A and copied with Control+C, under openbox. The pelu
// program keeps every file, and chosen back from the panel the clip hands over
// the same addresses byte for byte, which the file manager takes to paste the
// files into another folder. PCManFM (libfm) ends its lists with the NUL of a
// C string; Caja reads only MATE's name for the list, Thunar only GNOME's.
#include "Platform/Workspace/X11Workspace.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/DisplaySnapshot.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Capture/FileManagerEnvironment.h"
#include "x11/Shell/PeluProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using pelutest::pressKeys;
using pelutest::readWithXclip;
using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

constexpr char kSaved[] = "✅ 文件内容已保存";
constexpr char kDetected[] = "📁 检测到";
constexpr char kShown[] = "👁️ 已显示主面板";

bool writeBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

std::optional<QByteArray> readBytes(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// What another client reads from the clipboard's owner in one target.
QByteArray offered(const QString& target) { return readWithXclip(target); }

QString activeWindowName() {
    const QStringList arguments = {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")};
    return QString::fromUtf8(pelutest::runCommand(QStringLiteral("xdotool"), arguments).output.trimmed());
}

// A file manager as the tests start it.
struct FileManager {
    QString program;
    QStringList options;  // before the folder
    QString titleSuffix;  // after the folder's name in its window's title
};

const FileManager pcmanfm{QStringLiteral("pcmanfm"), {}, {}};
const FileManager caja{QStringLiteral("caja"), {QStringLiteral("--no-desktop")}, {}};
const FileManager thunar{QStringLiteral("thunar"), {}, QStringLiteral(" - Thunar")};

// One file name with a space, one in UTF-8 beyond ASCII, one whose byte is no
// UTF-8 at all, and plain ones up to eleven.
QList<QByteArray> elevenNames() {
    QList<QByteArray> names = {"two words.txt", "\xC3\xA9t\xC3\xA9.txt", "caf\xE9.txt"};
    for (int i = 1; names.size() < 11; ++i) {
        names.append("file " + QByteArray::number(i) + ".txt");
    }
    return names;
}

struct FileManagerCopyX11 : ::testing::Test {
    const pelutest::FailureSnapshots snapshots;
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram fileManager;
    QTemporaryDir root;
    X11Workspace workspace;
    // The files made and pasted, removed by their bytes: Qt cannot remove one
    // whose name is no UTF-8.
    QList<QByteArray> madeFiles;

    void SetUp() override {
        ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
        ASSERT_TRUE(pelutest::startOpenbox(windowManager, {QStringLiteral("--sm-disable")}));
        ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(60)));
    }
    static void requireInstalled(const FileManager& manager) {
        ASSERT_FALSE(QStandardPaths::findExecutable(manager.program).isEmpty())
            << qPrintable(manager.program) << " is not installed (scripts/install-deps.sh installs it)";
    }
    void TearDown() override {
        fileManager.stop();
        for (const QByteArray& path : std::as_const(madeFiles)) {
            ::unlink(path.constData());
        }
    }

    // Pelu in a home of its own, capturing, its panel hidden; without the
    // first-start samples, so that every clip it saves is one the test copied.
    bool startPelu(PeluProcess& pelu) {
        const QString home = root.filePath(QStringLiteral("pelu"));
        {
            SettingsStore settings(home + QStringLiteral("/config/com.bramblewick.pelu/settings.json"));
            settings.setValue(SettingsKeys::hasSeededSampleData, true);
        }
        pelu.useHome(home);
        return pelu.start(QString(), {QStringLiteral("--from-login-item")}) && pelu.waitForLog("剪贴板轮询已启动");
    }

    // The file manager showing `folder`, in a home and runtime folder of its
    // own (it keeps its settings there and listens there for its next
    // start), in front and holding the keyboard. GIO loads no modules and
    // GTK no accessibility bridge: no settings daemon, virtual file system or
    // accessibility bus is asked for, so what the machine's session bus could
    // start plays no part.
    bool openFileManager(const FileManager& manager, const QString& folder) {
        fileManager.stop();
        const QString home = root.filePath(manager.program);
        const std::optional<QStringList> environment = capturetest::fileManagerEnvironment(home);
        if (!environment) {
            return false;
        }
        if (!fileManager.start(QStringLiteral("env"),
                               *environment + QStringList{manager.program} + manager.options + QStringList{folder})) {
            return false;
        }
        return showsFolder(manager, folder);
    }

    // The file manager's window, titled after `folder`, is in front and has
    // the keyboard.
    bool showsFolder(const FileManager& manager, const QString& folder) {
        const QString title = QDir(folder).dirName() + manager.titleSuffix;
        return waitUntil(
            [&] {
                const std::optional<RunningApplication> front = workspace.frontmostApplication();
                const std::optional<RunningApplication> focus = workspace.keyboardFocusApplication();
                return front && focus && focus->pid == front->pid && front->identifier.contains(manager.program) &&
                       activeWindowName() == title;
            },
            std::chrono::seconds(60));
    }

    // Selects every file of the folder shown and copies them; returns the
    // list of addresses the file manager then offers. The window may show
    // before it has listed the folder: what it offers tells when the copy
    // took all the files.
    QByteArray copyAll(qsizetype count) {
        QByteArray list;
        waitUntil(
            [&] {
                if (!pressKeys(QStringLiteral("ctrl+a")) || !pressKeys(QStringLiteral("ctrl+c"))) {
                    return false;
                }
                list = offered(QStringLiteral("text/uri-list"));
                return list.count("file://") == count;
            },
            std::chrono::seconds(60));
        return list;
    }

    // Goes to the folder `to` as a user does (its path typed into the
    // location bar), opens the panel with its shortcut and presses Return
    // on the newest clip.
    void chooseNewestClipInto(PeluProcess& pelu, const FileManager& manager, const QByteArray& to) {
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+l")));
        ASSERT_TRUE(pelutest::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                                       QFile::decodeName(to)}));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(showsFolder(manager, QFile::decodeName(to))) << qPrintable(activeWindowName());
        const int shown = pelu.count(kShown);
        ASSERT_TRUE(pressKeys(QStringLiteral("super+shift+v")));
        ASSERT_TRUE(pelu.waitForLog(kShown, shown + 1)) << pelu.log().constData();
        ASSERT_TRUE(pelu.waitForKeyboard());
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    }

    // Every file arrives in `to` with its name and bytes.
    static void expectPasted(const QList<QByteArray>& names, const QByteArray& to, PeluProcess& pelu) {
        const auto arrived = [&](const QByteArray& name) { return readBytes(to + "/" + name) == "content of " + name; };
        waitUntil([&] { return std::all_of(names.begin(), names.end(), arrived); }, std::chrono::seconds(60));
        QByteArray missing;
        for (const QByteArray& name : names) {
            if (!arrived(name)) {
                missing += " \"" + name + '"';
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "not pasted:" << missing.constData() << "; the active window: "
                                       << qPrintable(activeWindowName()) << "\n"
                                       << pelu.log().constData();
    }

    // Makes the files in `from` and an empty folder `to`.
    void makeFolders(const QList<QByteArray>& names, const QByteArray& from, const QByteArray& to) {
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(from)) && QDir().mkpath(QFile::decodeName(to)));
        for (const QByteArray& name : names) {
            ASSERT_TRUE(writeBytes(from + "/" + name, "content of " + name));
            madeFiles << from + "/" + name << to + "/" + name;
        }
    }

    // Files copied in `manager` and chosen back into an empty folder of the
    // same file manager arrive whole, and the clip offers one list of
    // addresses under both copied-files types.
    void copyAndChooseBack(const FileManager& manager) {
        PeluProcess pelu;
        ASSERT_TRUE(startPelu(pelu)) << pelu.log().constData();
        const QByteArray folder = QFile::encodeName(QDir(root.path()).canonicalPath());
        const QList<QByteArray> names = elevenNames();
        const QByteArray from = folder + "/copied";
        const QByteArray to = folder + "/pasted";
        ASSERT_NO_FATAL_FAILURE(makeFolders(names, from, to));
        ASSERT_TRUE(openFileManager(manager, QFile::decodeName(from))) << qPrintable(activeWindowName());
        const QByteArray all =
            QStringLiteral("%1 %2 个文件").arg(QString::fromUtf8(kDetected)).arg(names.size()).toUtf8();
        const int detected = pelu.count(all);
        const QByteArray list = copyAll(names.size());
        ASSERT_EQ(list.count("file://"), names.size()) << list.constData();
        ASSERT_TRUE(pelu.waitForLog(all, detected + 1)) << pelu.log().constData();
        ASSERT_TRUE(waitUntil([&] { return pelu.count(kSaved) >= pelu.count(kDetected); }, std::chrono::seconds(60)))
            << pelu.log().constData();

        ASSERT_NO_FATAL_FAILURE(chooseNewestClipInto(pelu, manager, to));
        expectPasted(names, to, pelu);
        const QByteArray gnome = offered(QStringLiteral("x-special/gnome-copied-files"));
        EXPECT_TRUE(gnome.startsWith("copy\n")) << gnome.constData();
        EXPECT_EQ(gnome.count("file://"), names.size()) << gnome.constData();
        EXPECT_EQ(offered(QStringLiteral("x-special/mate-copied-files")).toStdString(), gnome.toStdString());
    }
};

// One file, then eleven.
TEST_F(FileManagerCopyX11, FilesCopiedWithControlCAreKeptWholeAndHandedBackByteForByte) {
    ASSERT_NO_FATAL_FAILURE(requireInstalled(pcmanfm));
    PeluProcess pelu;
    ASSERT_TRUE(startPelu(pelu)) << pelu.log().constData();
    const QByteArray folder = QFile::encodeName(QDir(root.path()).canonicalPath());
    const QList<QList<QByteArray>> cases = {{"one.txt"}, elevenNames()};
    for (qsizetype c = 0; c < cases.size(); ++c) {
        const QList<QByteArray>& names = cases[c];
        SCOPED_TRACE(testing::Message() << names.size() << " file(s)");
        const QByteArray from = folder + "/copied-" + QByteArray::number(c);
        const QByteArray to = folder + "/pasted-" + QByteArray::number(c);
        ASSERT_NO_FATAL_FAILURE(makeFolders(names, from, to));
        ASSERT_TRUE(openFileManager(pcmanfm, QFile::decodeName(from))) << qPrintable(activeWindowName());

        const QByteArray all =
            QStringLiteral("%1 %2 个文件").arg(QString::fromUtf8(kDetected)).arg(names.size()).toUtf8();
        const int detected = pelu.count(all);
        const QByteArray list = copyAll(names.size());
        ASSERT_EQ(list.count("file://"), names.size()) << list.constData();
        // The form this test is about: the NUL that ends libfm's lists.
        ASSERT_TRUE(list.endsWith('\0'));
        const QByteArray gnome = offered(QStringLiteral("x-special/gnome-copied-files"));
        ASSERT_TRUE(gnome.startsWith("copy\n") && gnome.endsWith('\0')) << gnome.constData();
        const QList<QByteArray> uris = list.chopped(1).split('\n');

        // Pelu keeps them all: its capture of that very list.
        ASSERT_TRUE(pelu.waitForLog(all, detected + 1)) << pelu.log().constData();
        ASSERT_TRUE(waitUntil([&] { return pelu.count(kSaved) >= pelu.count(kDetected); }, std::chrono::seconds(60)))
            << pelu.log().constData();

        // To the empty folder, then the panel, and Return on its newest clip:
        // PCManFM pastes every file into the folder, name and bytes.
        ASSERT_NO_FATAL_FAILURE(chooseNewestClipInto(pelu, pcmanfm, to));
        expectPasted(names, to, pelu);
        // The addresses PCManFM offered, handed back without the NUL.
        QByteArray uriList;
        QByteArray gnomeList("copy");
        for (const QByteArray& uri : uris) {
            uriList += uri.trimmed() + "\r\n";
            gnomeList += "\n" + uri.trimmed();
        }
        EXPECT_EQ(offered(QStringLiteral("text/uri-list")), uriList);
        EXPECT_EQ(offered(QStringLiteral("x-special/gnome-copied-files")), gnomeList);
        EXPECT_EQ(gnome, gnomeList + '\0');
    }
}

// Caja pastes only what it finds under MATE's type: without it, its status
// bar says that there is nothing on the clipboard to paste.
TEST_F(FileManagerCopyX11, CajaPastesAFilesClipChosenBackByteForByte) {
    ASSERT_NO_FATAL_FAILURE(requireInstalled(caja));
    copyAndChooseBack(caja);
}

TEST_F(FileManagerCopyX11, ThunarPastesAFilesClipChosenBackByteForByte) {
    ASSERT_NO_FATAL_FAILURE(requireInstalled(thunar));
    copyAndChooseBack(thunar);
}

}  // namespace
