// The application a copy is put down to, for copies made in the file managers
// of Xfce and MATE as a user makes them under openbox: a file selected with
// Control+A and copied with Control+C, then the folder's path copied from the
// location bar. The window that owns their clipboard names no class, only
// their process; their programs also run as a bulk renamer ("thunar
// --bulk-rename %F") or open "computer:" ("caja --no-desktop computer:"), and
// those entries come first here. The copies keep the name of the application
// whose windows the user copied in.
#include "Platform/Workspace/X11Workspace.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Capture/FileManagerEnvironment.h"
#include "x11/Shell/OtherClient.h"
#include "x11/Shell/PeluProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

using pelutest::pressKeys;
using pelutest::readWithXclip;
using pelutest::waitUntil;
using shelltest::OtherClient;
using shelltest::PeluProcess;

namespace {

constexpr char kFilesSaved[] = "✅ 文件内容已保存";
constexpr char kTextSaved[] = "✅ 文本内容已保存";

struct SourceFileManager {
    const char* program;
    QStringList arguments;  // before the folder
    const char* windowClass;
    const char* plainEntry;  // the entry that runs the program itself
    QStringList otherEntries;  // entries that run it in another guise
    const char* expectedName;
};

QString sourceActiveWindowName() {
    const QStringList arguments = {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")};
    return QString::fromUtf8(pelutest::runCommand(QStringLiteral("xdotool"), arguments).output.trimmed());
}

// The installed desktop entry `name`, from the folders the desktop reads.
QString installedEntry(const QString& name) {
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        const QString path = dir + QStringLiteral("/applications/") + name;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

struct FileManagerSourceX11 : ::testing::Test {
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram fileManager;
    QTemporaryDir root;
    X11Workspace workspace;

    void SetUp() override {
        ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
        ASSERT_TRUE(pelutest::startOpenbox(windowManager, {QStringLiteral("--sm-disable")}));
        ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(60)));
    }
    void TearDown() override { fileManager.stop(); }

    // The real entries of the file managers, and no other: each plain entry
    // in the folder of $XDG_DATA_DIRS, the entries of other guises in pelu's
    // own data folder, which is read first.
    bool installEntries(const QList<SourceFileManager>& managers, const QString& home, QString* dataDirs) {
        *dataDirs = root.filePath(QStringLiteral("share"));
        for (const SourceFileManager& manager : managers) {
            const QString plain = installedEntry(QLatin1String(manager.plainEntry));
            if (plain.isEmpty() ||
                !pelutest::writeFile(*dataDirs + QStringLiteral("/applications/") + QLatin1String(manager.plainEntry),
                                     readAll(plain))) {
                ADD_FAILURE() << manager.plainEntry << " is not installed";
                return false;
            }
            for (const QString& other : manager.otherEntries) {
                const QString path = installedEntry(other);
                if (!path.isEmpty() &&
                    !pelutest::writeFile(home + QStringLiteral("/data/applications/") + other, readAll(path))) {
                    return false;
                }
            }
        }
        return true;
    }

    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Pelu in a home of its own, capturing, its panel hidden; without the
    // first-start samples, so that every clip it saves is one the test copied.
    bool startPelu(PeluProcess& pelu, const QString& home, const QString& dataDirs) {
        {
            SettingsStore settings(home + QStringLiteral("/config/com.bramblewick.pelu/settings.json"));
            settings.setValue(SettingsKeys::hasSeededSampleData, true);
        }
        pelu.useHome(home);
        pelu.launchThrough({QStringLiteral("env"), QStringLiteral("XDG_DATA_DIRS=") + dataDirs});
        return pelu.start(QString(), {QStringLiteral("--from-login-item")}) && pelu.waitForLog("剪贴板轮询已启动");
    }

    // The file manager showing `folder`, in a home of its own, in front and
    // holding the keyboard. GIO loads no modules and settings stay in memory,
    // so no file system or settings service is started for it.
    bool openFileManager(const SourceFileManager& manager, const QString& folder) {
        fileManager.stop();
        const QString home = root.filePath(QLatin1String(manager.program));
        const std::optional<QStringList> environment = capturetest::fileManagerEnvironment(home);
        if (!environment) {
            return false;
        }
        if (!fileManager.start(QStringLiteral("env"), *environment + QStringList{QLatin1String(manager.program)} +
                                                          manager.arguments + QStringList{folder})) {
            return false;
        }
        const QString name = QDir(folder).dirName();
        return waitUntil(
            [&] {
                const std::optional<RunningApplication> front = workspace.frontmostApplication();
                const std::optional<RunningApplication> focus = workspace.keyboardFocusApplication();
                return front && focus && focus->pid == front->pid &&
                       front->windowClass.compare(QLatin1String(manager.windowClass), Qt::CaseInsensitive) == 0 &&
                       sourceActiveWindowName().startsWith(name);
            },
            std::chrono::seconds(60));
    }
};

TEST_F(FileManagerSourceX11, CopiesInThunarAndCajaKeepTheNameOfTheFileManager) {
    const QList<SourceFileManager> managers = {
        {"thunar", {}, "Thunar", "thunar.desktop", {QStringLiteral("thunar-bulk-rename.desktop"),
                                                    QStringLiteral("thunar-settings.desktop")},
         "Thunar File Manager"},
        {"caja", {QStringLiteral("--no-desktop")}, "Caja", "caja.desktop",
         {QStringLiteral("caja-computer.desktop"), QStringLiteral("caja-home.desktop"),
          QStringLiteral("caja-browser.desktop"), QStringLiteral("caja-folder-handler.desktop")},
         "Caja"},
    };
    for (const SourceFileManager& manager : managers) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(manager.program)).isEmpty())
            << manager.program << " is not installed (scripts/install-deps.sh installs it)";
    }
    const QString home = root.filePath(QStringLiteral("pelu"));
    QString dataDirs;
    ASSERT_TRUE(installEntries(managers, home, &dataDirs));
    PeluProcess pelu;
    ASSERT_TRUE(startPelu(pelu, home, dataDirs)) << pelu.log().constData();

    for (const SourceFileManager& manager : managers) {
        SCOPED_TRACE(manager.program);
        const QString folder = QDir(root.path()).canonicalPath() + QStringLiteral("/copied in ") +
                               QLatin1String(manager.program);
        const QString file = folder + QStringLiteral("/report.txt");
        ASSERT_TRUE(pelutest::writeFile(file, "the report"));
        ASSERT_TRUE(openFileManager(manager, folder)) << qPrintable(sourceActiveWindowName());

        // The file: the window may show before it has listed the folder.
        const int filesSaved = pelu.count(kFilesSaved);
        const QByteArray address = QUrl::fromLocalFile(file).toEncoded();
        QByteArray list;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!pressKeys(QStringLiteral("ctrl+a")) || !pressKeys(QStringLiteral("ctrl+c"))) {
                    return false;
                }
                list = readWithXclip(QStringLiteral("text/uri-list"));
                return list.contains(address);
            },
            std::chrono::seconds(60)))
            << list.constData();
        ASSERT_TRUE(pelu.waitForLog(kFilesSaved, filesSaved + 1)) << pelu.log().constData();

        // The folder's path, from the location bar.
        const int textSaved = pelu.count(kTextSaved);
        QByteArray text;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!pressKeys(QStringLiteral("ctrl+l")) || !pressKeys(QStringLiteral("ctrl+a")) ||
                    !pressKeys(QStringLiteral("ctrl+c"))) {
                    return false;
                }
                text = readWithXclip(QStringLiteral("UTF8_STRING"));
                return text.startsWith(folder.toUtf8()) &&
                       !readWithXclip(QStringLiteral("TARGETS")).contains("text/uri-list");
            },
            std::chrono::seconds(60)))
            << text.constData();
        ASSERT_TRUE(pelu.waitForLog(kTextSaved, textSaved + 1)) << pelu.log().constData();
        fileManager.stop();
    }
    pelu.stop();

    // Every clip names the file manager it was copied in.
    auto container = createModelContainer(home + QStringLiteral("/data/com.bramblewick.pelu"));
    ClipRecordQueries queries(container);
    const QList<ClipRecord> history = queries.history();
    for (const SourceFileManager& manager : managers) {
        SCOPED_TRACE(manager.program);
        const QString folder = QStringLiteral("/copied in ") + QLatin1String(manager.program);
        int files = 0;
        int texts = 0;
        for (const ClipRecord& clip : history) {
            const bool isFiles = clip.type == ClipRecordType::files && !queries.files(clip.id).isEmpty() &&
                                 queries.files(clip.id).first().path.contains(folder);
            const bool isText = clip.type == ClipRecordType::text && clip.text.value_or(QString()).contains(folder);
            if (!isFiles && !isText) {
                continue;
            }
            (isFiles ? files : texts) += 1;
            EXPECT_EQ(clip.sourceApp.value_or(QString()).toStdString(), manager.expectedName)
                << (isFiles ? "files" : "text");
            EXPECT_EQ(clip.sourceAppId.value_or(QString()).toStdString(), manager.program)
                << (isFiles ? "files" : "text");
        }
        EXPECT_GE(files, 1);
        EXPECT_GE(texts, 1);
    }
}

// The rule behind the copies above, for any client: a window that names no
// class, only its process (a toolkit's clipboard owner), is named after the
// class of the client's window that has one. A client whose windows name no
// class at all is still known by its process.
TEST_F(FileManagerSourceX11, AWindowWithoutAClassIsNamedThroughItsClientsWindowThatHasOne) {
    const QList<quint32> pid = {quint32(::getpid())};
    OtherClient client;
    const xcb_window_t shown = client.createWindow(QRect(40, 40, 200, 120), false);
    const char wmClass[] = "source-probe\0SourceProbe";  // instance and class, each ending in NUL
    xcb_change_property(client.connection(), XCB_PROP_MODE_REPLACE, shown, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(sizeof wmClass), wmClass);
    client.setCardinals(shown, "_NET_WM_PID", pid);
    client.map(shown);
    const xcb_window_t owner = client.createWindow(QRect(-100, -100, 10, 10), true);
    client.setCardinals(owner, "_NET_WM_PID", pid);
    client.sync();
    // Once the window manager lists the shown window among its clients.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* reply = xcb_get_property_reply(
                client.connection(),
                xcb_get_property(client.connection(), 0, client.root(), client.atom("_NET_CLIENT_LIST"),
                                 XCB_ATOM_WINDOW, 0, 1024),
                nullptr);
            bool listed = false;
            if (reply) {
                const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
                for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                    listed = listed || ids[i] == shown;
                }
            }
            std::free(reply);
            return listed;
        },
        std::chrono::seconds(60)));

    const std::optional<RunningApplication> app = workspace.applicationForWindow(owner);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name.toStdString(), "SourceProbe");
    EXPECT_EQ(app->window, shown);

    OtherClient bare;
    const xcb_window_t bareOwner = bare.createWindow(QRect(-100, -100, 10, 10), true);
    bare.setCardinals(bareOwner, "_NET_WM_PID", pid);
    bare.sync();
    const std::optional<RunningApplication> byProcess = workspace.applicationForWindow(bareOwner);
    ASSERT_TRUE(byProcess);
    EXPECT_EQ(byProcess->pid, ::getpid());
    EXPECT_EQ(byProcess->name.toUtf8(), readAll(QStringLiteral("/proc/self/comm")).trimmed());
    EXPECT_EQ(byProcess->window, bareOwner);
}

}  // namespace
