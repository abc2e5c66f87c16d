/*
 * Creates folders and files that only their owner can use, and takes group and other access away
 * from existing ones. New entries get their narrow mode in the creating call, so they are never
 * open to others in between. Existing ones go through tightenEntry(), which reports no failure.
 */
#include "Base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t kGroupAndOther = S_IRWXG | S_IRWXO;

// Only removes bits: 0644 becomes 0600 and 0755 becomes 0700. Links are skipped because chmod
// would change their target, and entries of another user are left alone.
void tightenEntry(const char* path, const struct stat& info) {
    if (S_ISLNK(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & kGroupAndOther) == 0) {
        return;
    }
    ::chmod(path, info.st_mode & 07777 & ~kGroupAndOther);
}

}  // namespace

bool makeFolder(const QString& path) {
    // An absolute, clean path has no ".." or doubled slash, so for "/a/b" the loop stops at end 2
    // ("/a") and end 4 ("/a/b").
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QByteArray native = QFile::encodeName(clean);
    // Each prefix "/a", "/a/b", ... that is missing is made 0700.
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native.at(end) != '/') {
            continue;
        }
        const QByteArray prefix = native.left(end);
        struct stat info {};
        if (::stat(prefix.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return false;
            }
            // An existing folder keeps its mode.
            continue;
        }
        // EEXIST means another process made the entry after the stat; a later stat finds out
        // whether it is a folder.
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

void tighten(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0) {
        tightenEntry(native.constData(), info);
    }
}

void tightenTree(const QString& folder) {
    QByteArray native = QFile::encodeName(folder);
    char* roots[] = {native.data(), nullptr};
    // FTS_NOCHDIR leaves the process's working directory alone, so fts_path stays usable for chmod
    // even when the folder was given as a relative path.
    FTS* walk = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) {
        return;
    }
    while (FTSENT* entry = ::fts_read(walk)) {
        // A folder once, before its contents; links are listed, never followed.
        if (entry->fts_info == FTS_DP || !entry->fts_statp) {
            continue;
        }
        // Links, unreadable folders and entries that could not be examined fall through untouched.
        if (entry->fts_info == FTS_D || entry->fts_info == FTS_F || entry->fts_info == FTS_DEFAULT) {
            tightenEntry(entry->fts_path, *entry->fts_statp);
        }
    }
    ::fts_close(walk);
}

bool restrictToOwner(QFileDevice& file) {
    // Sets exactly 0600, so the owner's execute bit goes too.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool createPrivateFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes creation and the check for an existing entry one step.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) {
        return false;
    }
    // An existing entry keeps its contents; true then means that it exists, not that its mode was
    // changed.
    tighten(path);
    return true;
}

}  // namespace PrivateFiles
