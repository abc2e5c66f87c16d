#include "Utils/FileUtils.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace {

void writeSizedFile(const QString& path, qsizetype bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(bytes, 'x'));
}

class FileUtilsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Canonical form of the temporary folder (it may sit behind a link itself).
    QString root() const { return QDir(dir.path()).canonicalPath(); }
};

TEST_F(FileUtilsTest, PathTextsAreTakenLiterallyAndUrlsDecodedOnce) {
    for (const char* name : {"C#.txt", "50%.txt", "a%41.txt", "a%20b.txt", "50%"}) {
        const QString path = root() + QLatin1Char('/') + QString::fromUtf8(name);
        writeSizedFile(path, 1);
        // A stored path is never decoded again: its name survives.
        EXPECT_EQ(FileUtils::normalizedFilePath(path), path) << name;
        // The URL of that file becomes the same path again.
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_EQ(FileUtils::normalizedFileURL(url).toLocalFile(), path) << name;
        EXPECT_EQ(FileUtils::normalizedFileURL(QString::fromUtf8(url.toEncoded())).toLocalFile(), path)
            << name;
    }
    // An unescaped "#" or "?" in a file URL still names the existing file.
    EXPECT_EQ(FileUtils::normalizedFileURL(QUrl(QStringLiteral("file://") + root() + "/C#.txt")).toLocalFile(),
              root() + "/C#.txt");
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("file://") + root() + "/C#.txt"), root() + "/C#.txt");
    writeSizedFile(root() + "/notes.txt", 1);
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("file://") + root() + "/notes.txt#L10"),
              root() + "/notes.txt");
    // Escapes of a URL text are decoded exactly once.
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("file:///tmp/x/a%2520b")),
              QStringLiteral("/tmp/x/a%20b"));
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("file:///tmp/x/a%20b")),
              QStringLiteral("/tmp/x/a b"));
}

TEST_F(FileUtilsTest, PathsAreStandardisedAndLinksResolved) {
    ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("real/b")));
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/real").constData(),
                        QFile::encodeName(root() + "/link").constData()),
              0);
    EXPECT_EQ(FileUtils::normalizedFilePath(root() + "/real/a/../b"), root() + "/real/b");
    EXPECT_EQ(FileUtils::normalizedFilePath(root() + "/link/b"), root() + "/real/b");
    // Links resolve as far as the path exists; the missing rest is kept.
    EXPECT_EQ(FileUtils::normalizedFilePath(root() + "/link/missing/x.txt"),
              root() + "/real/missing/x.txt");
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("~/notes.txt")),
              QDir(QDir::homePath()).canonicalPath() + "/notes.txt");
    EXPECT_EQ(FileUtils::normalizedFileURL(QStringLiteral("file://") + root() + "/real/b"),
              FileUtils::normalizedFileURL(root() + "/real/b"));

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root()));
    EXPECT_EQ(FileUtils::normalizedFilePath(QStringLiteral("real/b")), root() + "/real/b");
    QDir::setCurrent(previous);
}

TEST_F(FileUtilsTest, LinksResolveUpToTheLastExistingFolderAtAnyDepth) {
    // real/d1/d2/d3 exists; "link" points at real. Whatever part of the path
    // exists, its links are resolved and the missing rest is kept as written.
    ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("real/d1/d2/d3")));
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/real").constData(),
                        QFile::encodeName(root() + "/link").constData()),
              0);
    ASSERT_EQ(::symlink("d2", QFile::encodeName(root() + "/real/d1/inner").constData()), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"/link", "/real"},
        {"/link/d1/d2/d3", "/real/d1/d2/d3"},
        {"/link/m1", "/real/m1"},
        {"/link/d1/m1/m2/m3/m4/m5", "/real/d1/m1/m2/m3/m4/m5"},
        {"/link/d1/d2/m1", "/real/d1/d2/m1"},
        {"/link/d1/d2/d3/m1/m2", "/real/d1/d2/d3/m1/m2"},
        {"/link/d1/inner/d3/m1", "/real/d1/d2/d3/m1"},
        {"/m1/link/d1", "/m1/link/d1"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(FileUtils::normalizedFilePath(root() + QString::fromLatin1(given)),
                  root() + QString::fromLatin1(expected))
            << given;
    }
    // Far below an existing folder, a hundred missing levels deep.
    QString deep;
    for (int i = 0; i < 100; ++i) {
        deep += QStringLiteral("/m%1").arg(i);
    }
    EXPECT_EQ(FileUtils::normalizedFilePath(root() + "/link/d1" + deep), root() + "/real/d1" + deep);
}

TEST(FileUtilsHostilePaths, AHugePathIsNoFileAndNeedsNoDeepStack) {
    // A file list can name a path of tens of thousands of components. It must
    // cost neither memory nor stack: run it where the stack is small.
    QString path;
    for (int i = 0; i < 40000; ++i) {
        path += QStringLiteral("/a");
    }
    const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
    QString fromText;
    QString fromUrl;
    bool exists = true;
    QThread* worker = QThread::create([&] {
        fromText = FileUtils::normalizedFilePath(path);
        fromUrl = FileUtils::normalizedFileURL(QUrl::fromEncoded(url)).toLocalFile();
        exists = FileUtils::existsOnDisk(fromUrl);
    });
    worker->setStackSize(256 * 1024);
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(120000)));
    delete worker;
    EXPECT_EQ(fromText, path);
    EXPECT_EQ(fromUrl, path);
    EXPECT_FALSE(exists);
    // Just past the system's limit, even a path made of existing folders is no file.
    QString longExisting = QStringLiteral("/tmp");
    while (QFile::encodeName(longExisting).size() < PATH_MAX) {
        longExisting += QStringLiteral("/.");
    }
    EXPECT_FALSE(FileUtils::existsOnDisk(longExisting));
    EXPECT_TRUE(FileUtils::existsOnDisk(QStringLiteral("/tmp/./.")));
}

TEST(FileUtilsHostilePaths, QtResourcePathsAreNotFiles) {
    // Qt reads ":/..." as its built-in resources; on disk it is a relative name.
    const QString resource = QStringLiteral(":/assets/MenuBarIcon.svg");
    ASSERT_TRUE(QFile::exists(resource));  // the program carries it
    EXPECT_FALSE(FileUtils::existsOnDisk(resource));
    EXPECT_EQ(FileUtils::normalizedFilePath(resource),
              QDir::currentPath() + QStringLiteral("/:/assets/MenuBarIcon.svg"));
    const QUrl url = FileUtils::normalizedFileURL(QUrl(QStringLiteral("file::/assets/MenuBarIcon.svg")));
    EXPECT_TRUE(url.toLocalFile().startsWith(QLatin1Char('/'))) << url.toString().toStdString();
    EXPECT_FALSE(FileUtils::existsOnDisk(url.toLocalFile()));
    EXPECT_THROW(FileUtils::fileSizeBytes(QUrl(QStringLiteral("file::/assets/MenuBarIcon.svg"))), FileUtilsError);
    EXPECT_THROW(FileUtils::directorySize(QUrl(QStringLiteral("file::/assets"))), FileUtilsError);
    EXPECT_FALSE(FileUtils::existsOnDisk(QString()));
    EXPECT_FALSE(FileUtils::existsOnDisk(QStringLiteral("tmp")));
}

TEST_F(FileUtilsTest, LinkLoopsGiveAPathAndNoSize) {
    const QString a = root() + "/loopA";
    const QString b = root() + "/loopB";
    ASSERT_EQ(::symlink(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    EXPECT_EQ(FileUtils::normalizedFilePath(a + "/x"), a + "/x");
    EXPECT_THROW(FileUtils::fileSizeBytes(QUrl::fromLocalFile(a)), FileUtilsError);
    EXPECT_THROW(FileUtils::directorySize(QUrl::fromLocalFile(a)), FileUtilsError);
}

TEST_F(FileUtilsTest, DirectorySizeCountsNestedAndHiddenFilesOnly) {
    const QDir folder(root());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("top/nested/.hidden")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("empty")));
    writeSizedFile(root() + "/top/a.bin", 100);
    writeSizedFile(root() + "/top/nested/b.bin", 20);
    writeSizedFile(root() + "/top/nested/.hidden/c.bin", 3);
    writeSizedFile(root() + "/top/.dotfile", 4);
    writeSizedFile(root() + "/outside.bin", 5000);
    // A link back to the top folder and one to an outside file count nothing.
    ::symlink(QFile::encodeName(root() + "/top").constData(),
              QFile::encodeName(root() + "/top/nested/back").constData());
    ::symlink(QFile::encodeName(root() + "/outside.bin").constData(),
              QFile::encodeName(root() + "/top/out").constData());

    EXPECT_EQ(FileUtils::directorySize(QUrl::fromLocalFile(root() + "/top")), 127);
    EXPECT_EQ(FileUtils::directorySize(QUrl::fromLocalFile(root() + "/empty")), 0);
    EXPECT_EQ(FileUtils::fileSizeBytes(QUrl::fromLocalFile(root() + "/top")), 0);
    EXPECT_EQ(FileUtils::fileSizeBytes(QUrl::fromLocalFile(root() + "/top/a.bin")), 100);

    try {
        FileUtils::directorySize(QUrl::fromLocalFile(root() + "/missing"));
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const FileUtilsError& error) {
        EXPECT_EQ(error.kind(), FileUtilsError::Kind::FileNotFound);
    }
    try {
        FileUtils::fileSizeBytes(QUrl::fromLocalFile(root() + "/missing.txt"));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const FileUtilsError& error) {
        EXPECT_EQ(error.kind(), FileUtilsError::Kind::FileNotFound);
    }
}

// Runs the measurement where folder permissions bind: as an unprivileged user
// in a child process when the tests run as the superuser.
qint64 directorySizeAsUnprivilegedUser(const QString& path) {
    if (::geteuid() != 0) {
        return FileUtils::directorySize(QUrl::fromLocalFile(path));
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return -2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        qint64 size = -3;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            size = FileUtils::directorySize(QUrl::fromLocalFile(path));
        }
        [[maybe_unused]] auto written = ::write(pipeFds[1], &size, sizeof size);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    qint64 size = -4;
    [[maybe_unused]] auto got = ::read(pipeFds[0], &size, sizeof size);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return size;
}

TEST_F(FileUtilsTest, UnreadableFoldersAreSkipped) {
    const QDir folder(root());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("top/locked")));
    writeSizedFile(root() + "/top/a.bin", 10);
    writeSizedFile(root() + "/top/locked/b.bin", 7);
    ::chmod(QFile::encodeName(root()).constData(), 0755);
    ::chmod(QFile::encodeName(root() + "/top").constData(), 0755);
    ::chmod(QFile::encodeName(root() + "/top/a.bin").constData(), 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(root() + "/top/locked").constData(), 0), 0);
    EXPECT_EQ(directorySizeAsUnprivilegedUser(root() + "/top"), 10);
    ASSERT_EQ(::chmod(QFile::encodeName(root() + "/top").constData(), 0), 0);
    EXPECT_EQ(directorySizeAsUnprivilegedUser(root() + "/top"), 0);
    ::chmod(QFile::encodeName(root() + "/top").constData(), 0755);
    ::chmod(QFile::encodeName(root() + "/top/locked").constData(), 0755);
}

// Measures a folder in a child process with a mount namespace of its own, in
// which `mounts` (source, target; bind mounts, recursive) are made first: the
// mounts end with the child, whatever the test does. No value, and why, when
// the mounts cannot be made here.
std::variant<qint64, std::string> directorySizeWithBindMounts(const QString& path,
                                                              const QList<std::pair<QString, QString>>& mounts) {
    if (::geteuid() != 0) {
        return std::string("bind mounts need the superuser");
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::string("no pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The second value: 0 when measured, else the errno of the step that failed.
        qint64 result[2] = {-1, 0};
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            result[1] = errno;
        }
        for (const auto& [source, target] : mounts) {
            if (result[1] == 0 && ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(),
                                          nullptr, MS_BIND | MS_REC, nullptr) != 0) {
                result[1] = errno;
            }
        }
        if (result[1] == 0) {
            result[0] = FileUtils::directorySize(QUrl::fromLocalFile(path));
        }
        [[maybe_unused]] auto written = ::write(pipeFds[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    qint64 result[2] = {-1, -1};
    const bool read = ::read(pipeFds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read) {
        return std::string("the measuring child ended without an answer");
    }
    if (result[1] != 0) {
        return std::string("no private bind mount here: ") + std::strerror(static_cast<int>(result[1]));
    }
    return result[0];
}

// `du` counts a folder that the walk meets again under another name once; so
// does the size of a copied folder, or a folder mounted into itself counts its
// files many times over.
TEST_F(FileUtilsTest, AFolderMountedIntoItselfIsCountedOnce) {
    const QDir folder(root());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("top/loop")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("top/inner")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("top/twin")));
    for (const char* name : {"/top/a.bin", "/top/b.bin", "/top/c.bin"}) {
        writeSizedFile(root() + name, 100000);
    }
    writeSizedFile(root() + "/top/inner/d.bin", 7);
    const QString top = root() + "/top";
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> mounts;
    };
    const Case cases[] = {
        {"into itself", {{top, top + "/loop"}}},
        {"into itself twice", {{top, top + "/loop"}, {top, top + "/loop"}}},
        {"a subfolder beside itself", {{top + "/inner", top + "/twin"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = directorySizeWithBindMounts(top, c.mounts);
        if (const auto* reason = std::get_if<std::string>(&size)) {
            GTEST_SKIP() << *reason;
        }
        EXPECT_EQ(std::get<qint64>(size), 300007);
    }
}

TEST(FileUtilsNames, TheBytesOfAnyNameSurviveItsPathText) {
    const QList<QByteArray> utf8 = {"plain.txt", "caf\xC3\xA9.txt", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80"};
    const QList<QByteArray> other = {
        "caf\xE9.txt",          // Latin-1
        "\xFF\xFE",             // no UTF-8 lead bytes at all
        "\xC0\xAF",             // an overlong "/"
        "a\xE2\x82",            // a character cut short
        "\xED\xA0\x80",         // a surrogate
        "\xF4\x90\x80\x80",     // past U+10FFFF
        "\xE6\x97\xA5\xE9.txt", // UTF-8 and Latin-1 in one name
    };
    for (const QByteArray& name : utf8) {
        EXPECT_EQ(FileUtils::pathFromNative(name), QString::fromUtf8(name)) << name.toHex().constData();
        EXPECT_EQ(FileUtils::nativePath(FileUtils::pathFromNative(name)), name) << name.toHex().constData();
    }
    for (const QByteArray& name : other) {
        EXPECT_EQ(FileUtils::nativePath(FileUtils::pathFromNative(name)), name) << name.toHex().constData();
        EXPECT_FALSE(FileUtils::pathFromNative(name).contains(QChar::ReplacementCharacter)) << name.toHex().constData();
    }
}

// Names whose bytes hold the characters that carry bytes, beside the ones
// that never did: each one reaches its own file and comes back byte for byte.
const QList<QByteArray>& namesOfEveryKind() {
    static const QList<QByteArray> names = {
        "plain.txt",
        "caf\xC3\xA9.txt",                // UTF-8 with an accent
        "caf\xE9.txt",                    // Latin-1
        "two\nlines.txt",                 // a newline
        "pua-\xEE\xBF\xA9.txt",           // U+EFE9 in UTF-8
        "\xEE\xBE\x80-\xEE\xBF\xBF",      // U+EF80 and U+EFFF
        "pua-\xE9\xEE\xBF\xA9.txt",       // a raw 0xE9 byte, then U+EFE9
        "pua-\xEE\xBF.txt",               // the first two bytes of U+EFE9 alone
        "pua-\xEE\xBF",                   // the same at the end of the name
        "pua-\xEE\xBF\xEE\xBF\xA9",       // cut short, then whole
        "pua-\xE9.txt",                   // the byte U+EFE9 stands for
        "\xEF\xBF\xBD.txt",               // U+FFFD itself
    };
    return names;
}

TEST(FileUtilsNames, EveryNameHasItsOwnPathTextAndComesBackFromIt) {
    QHash<QString, QByteArray> texts;
    for (const QByteArray& name : namesOfEveryKind()) {
        const QString text = FileUtils::pathFromNative(name);
        EXPECT_EQ(FileUtils::nativePath(text), name) << name.toHex().constData();
        // No two names share a path text.
        EXPECT_FALSE(texts.contains(text)) << name.toHex().constData() << " reads as "
                                           << texts.value(text).toHex().constData();
        texts.insert(text, name);
    }
    // Path texts kept before keep their meaning: UTF-8 as it is, and a byte
    // character for the byte that is not UTF-8.
    EXPECT_EQ(FileUtils::pathFromNative("caf\xC3\xA9.txt"), QStringLiteral(u"caf\u00E9.txt"));
    EXPECT_EQ(FileUtils::pathFromNative("caf\xE9.txt"), QStringLiteral(u"caf\uEFE9.txt"));
    EXPECT_EQ(FileUtils::nativePath(QStringLiteral(u"caf\uEFE9.txt")), QByteArray("caf\xE9.txt"));
}

TEST_F(FileUtilsTest, EveryCopiedFileNameIsFoundKeptAndHandedBackByteForByte) {
    const QByteArray folder = QFile::encodeName(root());
    for (const QByteArray& name : namesOfEveryKind()) {
        const QByteArray native = folder + '/' + name;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name.toHex().constData();
        ASSERT_EQ(::write(fd, "hello", 5), 5);
        ::close(fd);
    }
    for (const QByteArray& name : namesOfEveryKind()) {
        const QByteArray native = folder + '/' + name;
        const QByteArray url = "file://" + native.toPercentEncoding("/");
        // As a copy names it, then as the store reads the URL it was handed.
        const QUrl copied = FileUtils::normalizedCopiedFileURL(QUrl::fromEncoded(url, QUrl::StrictMode));
        const QString path = FileUtils::normalizedFileURL(copied).toLocalFile();
        EXPECT_EQ(FileUtils::nativePath(path), native) << name.toHex().constData();
        EXPECT_EQ(FileUtils::normalizedFilePath(QString::fromLatin1(url)), path) << name.toHex().constData();
        EXPECT_EQ(FileUtils::normalizedFilePath(path), path) << name.toHex().constData();
        EXPECT_EQ(FileUtils::entryKind(path), FileUtils::EntryKind::regularFile) << name.toHex().constData();
        EXPECT_EQ(FileUtils::fileSizeBytes(FileUtils::normalizedFileURL(path)), 5) << name.toHex().constData();
        EXPECT_EQ(FileUtils::fileURL(path).toEncoded(), url) << name.toHex().constData();
    }
}

TEST_F(FileUtilsTest, AFileNamedInLatin1IsFoundMeasuredAndHandedOnWithItsOwnBytes) {
    const QByteArray folder = QFile::encodeName(root()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray native = folder + "/caf\xE9.txt";
    {
        QFile file;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("hello");
    }
    const QByteArray url = "file://" + native.toPercentEncoding("/");
    ASSERT_TRUE(url.endsWith("/d%E9j%E0/caf%E9.txt")) << url.constData();
    const QString path = FileUtils::normalizedFileURL(QUrl::fromEncoded(url)).toLocalFile();
    EXPECT_EQ(FileUtils::nativePath(path), native);
    EXPECT_EQ(FileUtils::normalizedFilePath(QString::fromLatin1(url)), path);
    EXPECT_TRUE(FileUtils::existsOnDisk(path));
    EXPECT_EQ(FileUtils::entryKind(path), FileUtils::EntryKind::regularFile);
    EXPECT_EQ(FileUtils::fileSizeBytes(QUrl::fromLocalFile(path)), 5);
    EXPECT_EQ(FileUtils::directorySize(FileUtils::normalizedFileURL(QUrl::fromEncoded("file://" + folder.toPercentEncoding("/")))), 5);
    const std::unique_ptr<QFile> opened = FileUtils::openRegularFile(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->readAll(), "hello");
    EXPECT_EQ(FileUtils::fileURL(path).toEncoded(), url);
    // Through a link with a Latin-1 name, the file's own path.
    const QByteArray link = QFile::encodeName(root()) + "/lien\xE9";
    ASSERT_EQ(::symlink(native.constData(), link.constData()), 0);
    EXPECT_EQ(FileUtils::normalizedFilePath(FileUtils::pathFromNative(link)), path);
}

TEST_F(FileUtilsTest, OnlyRegularFilesAreOpenedAndNothingElseIsWaitedOn) {
    writeSizedFile(root() + "/plain.png", 3);
    ASSERT_TRUE(QDir(root()).mkdir(QStringLiteral("folder.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/fifo.png").constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/plain.png").constData(),
                        QFile::encodeName(root() + "/link.png").constData()),
              0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(root() + "/zero.png").constData()), 0);
    using Kind = FileUtils::EntryKind;
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"plain.png", Kind::regularFile}, {"link.png", Kind::regularFile}, {"folder.png", Kind::directory},
        {"fifo.png", Kind::other},        {"zero.png", Kind::other},      {"missing.png", Kind::missing},
    };
    for (const auto& c : cases) {
        const QString path = root() + QLatin1Char('/') + QLatin1String(c.name);
        EXPECT_EQ(FileUtils::entryKind(path), c.kind) << c.name;
        // A named pipe without a writer would hold a plain opening for good.
        EXPECT_EQ(FileUtils::openRegularFile(path) != nullptr, c.kind == Kind::regularFile) << c.name;
    }
    EXPECT_EQ(FileUtils::entryKind(QStringLiteral("plain.png")), Kind::missing);  // relative
}

// A path whose bytes hold a NUL names no file: the C library would end it at
// the NUL and reach the file named like the part before it, which exists here.
TEST_F(FileUtilsTest, APathHoldingANulNamesNoFileAndNeverTheOneBeforeIt) {
    writeSizedFile(root() + "/nulx", 5);
    ASSERT_TRUE(QDir(root()).mkdir(QStringLiteral("sub")));
    const QByteArray folder = "file://" + QFile::encodeName(root()).toPercentEncoding("/");
    for (const QByteArray& rest : {QByteArray("/nulx%00.txt"), QByteArray("/nulx%00"), QByteArray("/nulx%00/evil.txt"),
                                   QByteArray("/sub%00/../nulx"), QByteArray("/sub/nulx%00%E9")}) {
        const QByteArray url = folder + rest;
        const QUrl copied = FileUtils::normalizedCopiedFileURL(QUrl::fromEncoded(url, QUrl::StrictMode));
        for (const QString& path : {copied.toLocalFile(), FileUtils::normalizedFileURL(copied).toLocalFile(),
                                    FileUtils::normalizedFilePath(QString::fromLatin1(url))}) {
            EXPECT_TRUE(path.contains(QChar(0))) << rest.constData() << " became " << path.toStdString();
            EXPECT_FALSE(FileUtils::systemPath(path)) << rest.constData();
            EXPECT_FALSE(FileUtils::existsOnDisk(path)) << rest.constData();
            EXPECT_EQ(FileUtils::entryKind(path), FileUtils::EntryKind::missing) << rest.constData();
            EXPECT_FALSE(FileUtils::openRegularFile(path)) << rest.constData();
            EXPECT_THROW(FileUtils::fileSizeBytes(QUrl::fromLocalFile(path)), FileUtilsError) << rest.constData();
            EXPECT_THROW(FileUtils::directorySize(QUrl::fromLocalFile(path)), FileUtilsError) << rest.constData();
        }
    }
    EXPECT_EQ(FileUtils::systemPath(root() + "/nulx"), QFile::encodeName(root() + "/nulx"));
}

TEST(FileUtilsFilename, LastNonEmptyComponent) {
    EXPECT_EQ(FileUtils::filename(QUrl::fromLocalFile(QStringLiteral("/a/b/c.txt"))), "c.txt");
    EXPECT_EQ(FileUtils::filename(QUrl(QStringLiteral("file:///a/folder/"))), "folder");
    EXPECT_EQ(FileUtils::filename(QUrl(QStringLiteral("file:///"))), "");
    EXPECT_EQ(FileUtils::filename(QUrl()), "");
    EXPECT_EQ(FileUtils::filename(QUrl(QStringLiteral("file:///a/50%25.txt"))), "50%.txt");
    // A stored name shows its own characters, not those that carry its bytes.
    const auto shown = [](const QByteArray& name) {
        return FileUtils::filename(QUrl::fromLocalFile(FileUtils::pathFromNative("/a/" + name)));
    };
    EXPECT_EQ(shown("pua-\xEE\xBF\xA9.txt"), QString::fromUtf8("pua-\xEE\xBF\xA9.txt"));
    EXPECT_EQ(shown("caf\xE9.txt"), QString::fromUtf8("caf\xEF\xBF\xBD.txt"));
    EXPECT_EQ(shown("caf\xC3\xA9.txt"), QString::fromUtf8("caf\xC3\xA9.txt"));
}

}  // namespace
