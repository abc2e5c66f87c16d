// The views of a clip whose files lie on a mount that stopped answering (a
// network mount whose server went away) show what the store holds, at once:
// the main thread never waits on the mount. Every look under the mount here
// is held until the test lets it go, as such a mount holds it; a watcher
// reads the main thread's kernel stack while a view is made, and where it
// waits on the mount, lets the mount go (so that the view returns) and the
// case fails with that stack.
#include "Models/ClipRecord.h"
#include "Utils/FileLooks.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Text/DataSizeUtils.h"
#include "Views/Cards/ClipCardSnapshotCache.h"
#include "Views/Detail/ClipRecordDetailAction.h"
#include "Views/Detail/ClipRecordDetailFileInfo.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"
#include "Views/Detail/ClipRecordDetailSingleFileContent.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"
#include "Views/Grid/ClipRecordDragItemProvider.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeDatabase>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// The one entry of the held file system: every look at it or below it waits.
constexpr auto kHeldFolderName = "inside";

// pelu_held_mount on a folder, for as long as it lives.
class HeldFileSystem {
public:
    explicit HeldFileSystem(QString mountPoint) : mountPoint_(std::move(mountPoint)) {}
    ~HeldFileSystem() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(30'000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
        // Gone even when the program could not unmount it.
        ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    }

    // False where this machine cannot mount such a file system.
    bool start() {
        if (!QDir().mkpath(mountPoint_)) return false;
        process_.start(pelutest::besideTests(QStringLiteral("pelu_held_mount")),
                       {mountPoint_, QString::fromLatin1(kHeldFolderName)});
        if (!process_.waitForStarted(10'000)) return false;
        return pelutest::waitUntil(
                   [&] {
                       output_ += process_.readAllStandardOutput();
                       return output_.contains("mounted") || process_.state() == QProcess::NotRunning;
                   },
                   std::chrono::seconds(60)) &&
               process_.state() == QProcess::Running;
    }
    // Every look it holds, and every later one, is answered (nothing there).
    void letGo() const { ::kill(pid_t(process_.processId()), SIGUSR1); }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QString mountPoint_;
    QProcess process_;
    QByteArray output_;
};

// What the kernel says the thread waits in, where this process may read it.
QByteArray kernelStack(pid_t thread) {
    for (const char* name : {"stack", "wchan"}) {
        QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(thread).arg(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly)) {
            if (const QByteArray text = file.readAll(); !text.isEmpty()) return text;
        }
    }
    return {};
}

bool waitsOnAFileSystemRequest(const QByteArray& stack) {
    return stack.contains("fuse") || stack.contains("request_wait_answer") || stack.contains("d_alloc_parallel");
}

// Makes the view on this thread while a watcher looks at the thread's kernel
// stack; the stack it waited on the mount in, else none.
std::optional<QByteArray> heldWhileMaking(const HeldFileSystem& mount, const std::function<void()>& make) {
    const pid_t mainThread = ::gettid();
    std::atomic<bool> made{false};
    std::optional<QByteArray> held;
    std::thread watcher([&] {
        while (!made.load()) {
            if (const QByteArray stack = kernelStack(mainThread); waitsOnAFileSystemRequest(stack)) {
                held = stack;
                mount.letGo();  // so that the view returns, and the case fails
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    make();
    made = true;
    watcher.join();
    return held;
}

FileRecord heldStoredFile(const QString& path, qint64 size, bool isDirectory) {
    return FileRecord(QUuid::createUuid(), path, size, QDateTime::currentDateTimeUtc(), isDirectory);
}

ClipRecord heldFilesClip(ClipRecordType type, const QList<FileRecord>& files) {
    ClipRecord record = ClipRecord::create(type);
    record.files = files;
    record.filesLoaded = true;
    return record;
}

struct HeldView {
    const char* name;
    // Makes the view of files below `folder` (on the held mount) and checks
    // what it shows.
    std::function<void(const QString& folder)> make;
};

}  // namespace

TEST(FilesOnAHeldMount, ViewsShowTheStoredFactsAtOnceWithoutWaitingOnTheMount) {
    const QString language = L10n::shared().language();
    L10n::shared().setLanguage(QStringLiteral("en"));
    QStringList warnings;
    QList<QList<QUrl>> revealed;
    QList<QUrl> opened;
    ClipRecordDetailWorkspace::setRevealHandler(
        [&](const QList<QUrl>& urls, QObject*, ClipRecordDetailWorkspace::RevealDone) { revealed << urls; });
    ClipRecordDetailWorkspace::setOpenHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QObject context;
    const ClipRecordDetailAction::Feedback feedback{&context, [&](const QString& warning) { warnings << warning; }};

    const std::vector<HeldView> views = {
        {"the card of one file",
         [](const QString& folder) {
             const auto snapshot = ClipCardSnapshotCache::shared().snapshot(
                 heldFilesClip(ClipRecordType::files, {heldStoredFile(folder + "/report.pdf", 2048, false)}),
                 ColorScheme::light, true, std::nullopt, std::nullopt);
             const auto* file = std::get_if<CardContentSnapshot::SingleFile>(&snapshot->content.value);
             ASSERT_NE(file, nullptr);
             EXPECT_EQ(file->pathPrefix, folder + u'/');
             EXPECT_EQ(file->filename, QStringLiteral("report.pdf"));
             EXPECT_FALSE(file->icon.isNull());
             ASSERT_TRUE(snapshot->bottom);
             EXPECT_EQ(snapshot->bottom->title, QStringLiteral("PDF File"));
             EXPECT_EQ(snapshot->bottom->extraInfo, DataSizeUtils::formatBytesToReadableSize(2048));
         }},
        {"the card of a folder and a file",
         [](const QString& folder) {
             const auto snapshot = ClipCardSnapshotCache::shared().snapshot(
                 heldFilesClip(ClipRecordType::files,
                           {heldStoredFile(folder + "/photos", 0, true), heldStoredFile(folder + "/notes.txt", 12, false)}),
                 ColorScheme::light, true, std::nullopt, std::nullopt);
             const auto* files = std::get_if<CardContentSnapshot::MultipleFiles>(&snapshot->content.value);
             ASSERT_NE(files, nullptr);
             ASSERT_EQ(files->files.size(), 2);
             EXPECT_EQ(files->files.at(0).detail, "Folder · " + DataSizeUtils::formatBytesToReadableSize(0));
             EXPECT_EQ(files->files.at(1).detail, "TXT · " + DataSizeUtils::formatBytesToReadableSize(12));
         }},
        {"the card of a video",
         [](const QString& folder) {
             const auto snapshot = ClipCardSnapshotCache::shared().snapshot(
                 heldFilesClip(ClipRecordType::video, {heldStoredFile(folder + "/talk.mp4", 4096, false)}),
                 ColorScheme::light, true, std::nullopt, std::nullopt);
             const auto* video = std::get_if<CardContentSnapshot::Video>(&snapshot->content.value);
             ASSERT_NE(video, nullptr);
             EXPECT_EQ(video->filename, QStringLiteral("talk.mp4"));
         }},
        {"the detail of one file, and its footer",
         [](const QString& folder) {
             const FileRecord file = heldStoredFile(folder + "/report.pdf", 2048, false);
             // The type's own description, in the system's language (de_DE
             // too): from the name alone, as nothing on the mount answers.
             const QString pdf = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).comment();
             EXPECT_EQ(ClipRecordDetailFileInfo(file).kind, pdf);
             ClipRecordDetailSingleFileContent content(file);
             const auto* kind = content.findChild<QLabel*>(QStringLiteral("ClipRecordDetailFileKind"));
             ASSERT_NE(kind, nullptr);
             EXPECT_EQ(kind->text(), pdf);
             EXPECT_EQ(ClipRecordDetailFooterFormatter::filesInfo({file}),
                       (QStringList{folder + "/report.pdf", DataSizeUtils::formatBytesToReadableSize(2048)}));
         }},
        {"the drag of files",
         [](const QString& folder) {
             const ClipRecord clip = heldFilesClip(ClipRecordType::files, {heldStoredFile(folder + "/report.pdf", 1, false)});
             ASSERT_TRUE(ClipRecordDragItemProvider::canMake(clip));
             std::unique_ptr<QMimeData> mime(ClipRecordDragItemProvider::makeMimeData(clip));
             ASSERT_TRUE(mime);
             EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(folder + "/report.pdf")});
         }},
        {"showing a file in the file manager",
         [&](const QString& folder) {
             warnings.clear();
             revealed.clear();
             const auto action = ClipRecordDetailAction::make(
                 heldFilesClip(ClipRecordType::files, {heldStoredFile(folder + "/report.pdf", 1, false)}), [] {});
             ASSERT_TRUE(action);
             action->perform(feedback);
             EXPECT_TRUE(revealed.isEmpty());
             EXPECT_EQ(warnings, QStringList{ClipRecordDetailAction::revealWarning(
                                     ClipRecordDetailWorkspace::RevealResult::unanswered)});
         }},
        {"opening a video in its player",
         [&](const QString& folder) {
             warnings.clear();
             opened.clear();
             const auto action =
                 ClipRecordDetailAction::make(heldFilesClip(ClipRecordType::video, {heldStoredFile(folder + "/talk.mp4", 1, false)}));
             ASSERT_TRUE(action);
             action->perform(feedback);
             EXPECT_TRUE(opened.isEmpty());
             EXPECT_EQ(warnings, QStringList{ClipRecordDetailAction::openWarning(
                                     ClipRecordDetailWorkspace::OpenResult::unanswered)});
         }},
    };

    QTemporaryDir root;
    int index = 0;
    for (const HeldView& view : views) {
        SCOPED_TRACE(view.name);
        const QString mountPoint = root.filePath(QStringLiteral("mount%1").arg(index++));
        HeldFileSystem mount(mountPoint);
        if (!mount.start()) {
            GTEST_SKIP() << "no file system can be mounted here (it needs /dev/fuse and the right to mount): "
                         << qPrintable(mount.errors());
        }
        ASSERT_FALSE(kernelStack(::gettid()).isEmpty()) << "this process may not read its threads' kernel stacks";
        const QString folder = mountPoint + u'/' + QLatin1String(kHeldFolderName);
        const std::optional<QByteArray> held = heldWhileMaking(mount, [&] { view.make(folder); });
        EXPECT_FALSE(held) << "the main thread waited on the mount in:\n" << held.value_or(QByteArray()).constData();
        // The looks left to run meanwhile end once the mount lets go.
        mount.letGo();
        EXPECT_TRUE(pelutest::waitUntil([] { return FileLooks::waiting().isEmpty(); }, std::chrono::seconds(120)));
    }

    ClipRecordDetailWorkspace::setRevealHandler({});
    ClipRecordDetailWorkspace::setOpenHandler({});
    L10n::shared().setLanguage(language);
}
