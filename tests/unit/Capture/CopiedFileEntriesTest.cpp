// File lists whose entries are no regular files, or whose names are not
// UTF-8, captured through the monitor.
#include "Services/Paste/ClipboardWriter.h"
#include "Utils/FileUtils.h"
#include "support/TestEnvironment.h"
#include "unit/Capture/MonitoredCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct FileEntriesFixture : MonitoredCapture {
    // Copies a file list of one URL (its encoded form), with the text an
    // editor offers beside it, and runs the monitor until it handled the copy.
    bool copyFileList(const QByteArray& encodedUrl) {
        clipboard.setContent({{QStringLiteral("text/uri-list"), encodedUrl + "\r\n"},
                              {QStringLiteral("UTF8_STRING"), encodedUrl}},
                             CaptureFixture::editor.window);
        return settle();
    }
    bool copyText(const QString& text) {
        clipboard.setContent(CaptureFixture::text(text), CaptureFixture::editor.window);
        return handled();
    }
    ClipRecord newest() { return queries.history(1).value(0); }
};

// Whether some process has the named pipe open for reading (or waits in its
// opening); a writer's opening lets such a reader go on, to the end of the data.
bool pipeHasAReader(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;  // ENXIO: nobody reads it
    }
    ::close(fd);
    return true;
}

}  // namespace

TEST(CaptureCopiedEntries, NamedPipesAndSocketsAreKeptAsFileEntriesAndNeverOpened) {
    FileEntriesFixture f;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const QString pipe = root + QStringLiteral("/fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = root + QStringLiteral("/socket.png");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    for (const QString& path : {pipe, socketPath}) {
        const bool handled = f.copyFileList(QUrl::fromLocalFile(path).toEncoded());
        const bool heldByAReader = pipeHasAReader(pipe);  // and lets a stuck one go
        ASSERT_TRUE(handled) << "the capture of " << path.toStdString() << " did not end";
        EXPECT_FALSE(heldByAReader) << path.toStdString();
        const ClipRecord clip = f.newest();
        EXPECT_EQ(clip.type, ClipRecordType::files) << path.toStdString();
        const QList<FileRecord> entries = f.queries.files(clip.id);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].path, path);
        EXPECT_FALSE(entries[0].isDirectory);
        EXPECT_EQ(entries[0].size, 0);
    }
    // Capture goes on, and the entries are never measured by reading them.
    ASSERT_TRUE(f.copyText(QStringLiteral("copied after the pipe")));
    EXPECT_EQ(f.newest().text, QStringLiteral("copied after the pipe"));
    EXPECT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(20)));
    EXPECT_FALSE(pipeHasAReader(pipe));
    ::close(listener);
}

TEST(CaptureCopiedEntries, AFileWhoseNameIsNotUtf8IsFoundKeptAndHandedBackWithItsOwnBytes) {
    FileEntriesFixture f;
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const QByteArray name("caf\xE9-latin1.txt");
    const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "bonjour", 7), 7);
    ::close(fd);
    const QByteArray url = "file://" + folder.toPercentEncoding("/") + "/caf%E9-latin1.txt";

    ASSERT_TRUE(f.copyFileList(url));
    const ClipRecord clip = f.newest();
    ASSERT_EQ(clip.type, ClipRecordType::files) << "kept as " << qPrintable(clip.text.value_or(QString()));
    ASSERT_TRUE(pelutest::waitUntil([&] { return f.queries.files(clip.id).value(0).size == 7; }));
    const QString path = f.queries.files(clip.id).value(0).path;
    EXPECT_EQ(FileUtils::nativePath(path), folder + '/' + name);

    // Pasted back, the file list names the same bytes.
    const ClipboardContent pasted = ClipboardWriter::filesContent({path});
    ASSERT_FALSE(pasted.isEmpty());
    EXPECT_EQ(pasted.first().data, url + "\r\n");
}

TEST(CaptureCopiedEntries, AFileNamedWithTheCharactersThatCarryBytesIsKeptBesideALatin1One) {
    FileEntriesFixture f;
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(QDir(dir.path()).canonicalPath());
    // U+EFE9 in UTF-8, and the Latin-1 byte that character stands for.
    const QList<QByteArray> names = {"pua-\xEE\xBF\xA9.txt", "pua-\xE9.txt"};
    QByteArray list;
    for (const QByteArray& name : names) {
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, name.constData(), size_t(name.size())), name.size());
        ::close(fd);
        list += "file://" + (folder + '/' + name).toPercentEncoding("/") + "\r\n";
    }
    list.chop(2);

    ASSERT_TRUE(f.copyFileList(list));
    const ClipRecord clip = f.newest();
    ASSERT_EQ(clip.type, ClipRecordType::files) << "kept as " << qPrintable(clip.text.value_or(QString()));
    const QList<FileRecord> entries = f.queries.files(clip.id);
    ASSERT_EQ(entries.size(), 2);
    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        paths.append(entries[i].path);
        EXPECT_EQ(FileUtils::nativePath(entries[i].path), folder + '/' + names[i]) << i;
        EXPECT_FALSE(entries[i].isDirectory) << i;
    }
    // Measured through their own bytes: each file holds its name.
    ASSERT_TRUE(pelutest::waitUntil([&] {
        const QList<FileRecord> measured = f.queries.files(clip.id);
        return measured.value(0).size == names[0].size() && measured.value(1).size == names[1].size();
    }));

    // Pasted back, the list names the same bytes, and the text is the name as
    // UTF-8 reads it.
    const ClipboardContent pasted = ClipboardWriter::filesContent(paths);
    ASSERT_FALSE(pasted.isEmpty());
    EXPECT_EQ(pasted.first().data, list + "\r\n");
    const QByteArray text = pasted.last().data;
    EXPECT_EQ(text, folder + "/pua-\xEE\xBF\xA9.txt\n" + folder + "/pua-\xEF\xBF\xBD.txt");
}

// A file address whose name holds an escaped NUL names no file. The C library
// would end the path at the NUL, so each list sits beside a real file named
// like the part before it, which such a cut would reach instead.
TEST(CaptureCopiedEntries, AnAddressWithAnEscapedNulNamesNoFileAndNoOtherFileStandsForIt) {
    using namespace ClipboardSnapshotResolver;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const QByteArray folder = QFile::encodeName(root).toPercentEncoding("/");
    const QString nulx = root + QStringLiteral("/nulx");  // the file a cut path would reach
    const QString good = root + QStringLiteral("/good.txt");
    for (const QString& path : {nulx, good}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("sub")));
    const QString sub = root + QStringLiteral("/sub");

    const QByteArray goodURL = "file://" + folder + "/good.txt";
    const struct Case {
        const char* what;
        QString type;
        QByteArray list;
        QStringList kept;  // empty: the copy falls back to its text
    } cases[] = {
        {"in a name", "text/uri-list", "file://" + folder + "/nulx%00.txt", {}},
        {"at the end", "text/uri-list", "file://" + folder + "/nulx%00", {}},
        {"in a folder", "text/uri-list", "file://" + folder + "/nulx%00/evil.txt", {}},
        {"before a real folder", "text/uri-list", "file://" + folder + "/sub%00/../nulx", {}},
        {"one bad of several", "text/uri-list",
         goodURL + "\r\nfile://" + folder + "/nulx%00.txt\r\nfile://" + folder + "/sub\r\n", {good, sub}},
        {"gnome copy", "x-special/gnome-copied-files", "copy\nfile://" + folder + "/nulx%00.txt\n" + goodURL, {good}},
        {"gnome cut", "x-special/gnome-copied-files", "cut\nfile://" + folder + "/nulx%00/evil.txt", {}},
        {"mate copy", "x-special/mate-copied-files", "copy\nfile://" + folder + "/nulx%00.txt\n" + goodURL, {good}},
    };
    for (const Case& c : cases) {
        InMemoryClipboard clipboard;
        clipboard.setContent({{c.type, c.list}, {QStringLiteral("UTF8_STRING"), "names"}});
        QStringList kept;
        for (const QUrl& url : explicitExistingFileURLs(clipboard, clipboard.types())) {
            kept.append(url.toLocalFile());
        }
        EXPECT_EQ(kept.join(u'|').toStdString(), c.kept.join(u'|').toStdString()) << c.what;
        const std::optional<ResolvedContent> content = resolvedContent(clipboard, clipboard.types());
        ASSERT_TRUE(content) << c.what;
        EXPECT_EQ(content->kind, c.kept.isEmpty() ? ContentKind::text : ContentKind::files) << c.what;
    }
}

// Captured through the monitor, the clip holds the good entries only, and
// choosing it hands back only those.
TEST(CaptureCopiedEntries, AListWithANulEntryKeepsTheOthers) {
    FileEntriesFixture f;
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    const QByteArray folder = QFile::encodeName(root).toPercentEncoding("/");
    for (const char* name : {"/nulx", "/good.txt"}) {
        QFile file(root + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QByteArray goodURL = "file://" + folder + "/good.txt";
    ASSERT_TRUE(f.copyFileList("file://" + folder + "/nulx%00.txt\r\n" + goodURL));
    const ClipRecord clip = f.newest();
    ASSERT_EQ(clip.type, ClipRecordType::files) << "kept as " << qPrintable(clip.text.value_or(QString()));
    const QList<FileRecord> entries = f.queries.files(clip.id);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].path, root + QStringLiteral("/good.txt"));
    EXPECT_EQ(ClipboardWriter::filesContent({entries[0].path}).first().data, goodURL + "\r\n");

    // Nothing but the NUL entry: no files clip, the text beside it is kept.
    ASSERT_TRUE(f.copyFileList("file://" + folder + "/nulx%00.txt"));
    EXPECT_EQ(f.newest().type, ClipRecordType::text);
}
