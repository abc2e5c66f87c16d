#include "support/OwnedFolder.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelutest {

namespace {

// What follows runs in signal handlers too: system calls only, no
// allocation, no locks.

struct DirectoryEntry {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls `each(name, type)` for every entry of the open directory `fd`, and
// returns whether there was one. Reads from the start.
template <typename Each>
bool forEachEntry(int fd, Each each) {
    alignas(8) char buffer[2048];
    bool any = false;
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const long length = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (length <= 0) {
            return any;
        }
        for (long at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
            at += entry->length;
            if (!isDotOrDotDot(entry->name)) {
                any = true;
                each(entry->name, entry->type);
            }
        }
    }
}

void removeDirectoryAt(int parent, const char* name, int depth);

// Empties the open directory `fd`. Never follows a symbolic link (the
// folders hold links to the machine's own data).
void removeEntries(int fd, int depth) {
    // Entries removed while the directory is read may hide others: read it
    // again until it is empty.
    for (int pass = 0; pass < 16; ++pass) {
        const bool any = forEachEntry(fd, [fd, depth](const char* name, unsigned char type) {
            if (type == DT_DIR || (type == DT_UNKNOWN && ::unlinkat(fd, name, 0) != 0 && errno == EISDIR)) {
                removeDirectoryAt(fd, name, depth + 1);
            } else if (type != DT_UNKNOWN) {
                ::unlinkat(fd, name, 0);
            }
        });
        if (!any) {
            return;
        }
    }
}

// Opens the directory `name` in `parent` to empty it; -1 when it is none (a
// symbolic link is none: it is never followed) or cannot be opened. A test
// may have taken away the rights to a directory of its own: they are given
// back, to that very directory, through its descriptor. Whoever else may
// write where it lies can swap the name for a link meanwhile; nothing here
// reaches past such a link.
int openDirectoryToEmpty(int parent, const char* name) {
    struct stat info {};
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0700) != 0700) {
            ::fchmod(fd, 0700);
        }
        return fd;
    }
    if (errno != EACCES) {
        return -1;
    }
    // Not readable: a descriptor of the path alone (it needs no rights to
    // the directory itself), then the directory it names under /proc, which
    // is that same directory and never a link's target.
    const int path = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0) {
        return -1;
    }
    if (::fstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
        char procPath[32] = "/proc/self/fd/";
        char digits[12];
        int count = 0;
        for (unsigned value = unsigned(path); count == 0 || value > 0; value /= 10) {
            digits[count++] = char('0' + value % 10);
        }
        std::size_t at = std::strlen(procPath);
        while (count > 0) {
            procPath[at++] = digits[--count];
        }
        procPath[at] = '\0';
        if (::chmod(procPath, 0700) == 0) {
            fd = ::open(procPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
    }
    ::close(path);
    return fd;
}

void removeDirectoryAt(int parent, const char* name, int depth) {
    if (depth > 40) {
        return;
    }
    const int fd = openDirectoryToEmpty(parent, name);
    if (fd >= 0) {
        removeEntries(fd, depth);
        ::close(fd);
    }
    // Removes a directory only, never what a link points to.
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

bool parseNumber(const char* text, long& value) {
    value = 0;
    if (*text == '\0') {
        return false;
    }
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
        value = value * 10 + (*text - '0');
    }
    return true;
}

// The parent of the process `pid`, from /proc/<pid>/stat; -1 when gone.
long parentOf(const char* pid) {
    char path[64] = "/proc/";
    std::strncat(path, pid, 32);
    std::strcat(path, "/stat");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char stat[512];
    const ssize_t length = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (length <= 0) {
        return -1;
    }
    stat[length] = '\0';
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const char* field = std::strrchr(stat, ')');
    if (!field || field[1] != ' ' || field[2] == '\0' || field[3] != ' ') {
        return -1;
    }
    long parent = 0;
    for (field += 4; *field >= '0' && *field <= '9'; ++field) {
        parent = parent * 10 + (*field - '0');
    }
    return parent;
}

// Tells every program this process started, and each one's process group
// where it leads one, to end; does not wait for them.
void tellChildrenToEnd() {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) {
        return;
    }
    const long self = ::getpid();
    forEachEntry(proc, [self](const char* name, unsigned char) {
        long pid = 0;
        if (parseNumber(name, pid) && parentOf(name) == self) {
            if (::getpgid(pid_t(pid)) == pid_t(pid)) {
                ::kill(-pid_t(pid), SIGTERM);
            }
            ::kill(pid_t(pid), SIGTERM);
        }
    });
    ::close(proc);
}

char ownedPath[4096];
pid_t owner = 0;
struct sigaction previousActions[NSIG];

// The signals whose default is to end the process.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                                 SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGSYS};

void removeIfOwn() {
    if (owner != 0 && ::getpid() == owner) {
        removeDirectoryAt(AT_FDCWD, ownedPath, 0);
        owner = 0;
    }
}

// A process that ends without main's cleanup (it calls exit(), a signal ends it).
void endOwnProcess() {
    if (owner != 0 && ::getpid() == owner) {
        tellChildrenToEnd();
        removeIfOwn();
    }
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    endOwnProcess();
    // Then as the signal would have gone without us: to what handled it
    // before, or to its default.
    ::sigaction(signal, &previousActions[signal], nullptr);
    const bool fault = info && info->si_code > 0 &&
                       (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
    if (!fault) {
        // Blocked while this handler runs; comes as it returns.
        ::raise(signal);
    }
    // A fault comes again as the faulting instruction runs again.
    errno = savedErrno;
}

void removeAtProcessEnd() {
    static const bool installed = [] {
        std::atexit(endOwnProcess);
        for (const int signal : endingSignals) {
            struct sigaction previous {};
            if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
                continue;  // ignored on purpose: it ends nothing
            }
            previousActions[signal] = previous;
            struct sigaction action {};
            action.sa_sigaction = onEndingSignal;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// Takes the lock that tells the folder at `path` is owned; the descriptor
// that holds it, -1 when another process holds it or the folder is gone.
int lockFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString makeOwnedFolder(const QString& base) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = QDir(base).filePath(QStringLiteral("pelu-test-XXXXXX")).toLocal8Bit();
        if (path.size() >= qsizetype(sizeof ownedPath) || !::mkdtemp(path.data())) {
            return {};
        }
        // Held as long as the process runs. A sweep may have found the
        // folder before it was held, and removed it: then another one.
        const int lock = lockFolder(path);
        struct stat held {};
        struct stat named {};
        if (lock < 0 || ::fstat(lock, &held) != 0 || ::stat(path.constData(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            if (lock >= 0) {
                ::close(lock);
            }
            continue;
        }
        std::memcpy(ownedPath, path.constData(), size_t(path.size()) + 1);
        owner = ::getpid();
        removeAtProcessEnd();
        return QString::fromLocal8Bit(path);
    }
    return {};
}

void removeOwnedFolder() { removeIfOwn(); }

int sweepLeftoverFolders(const QString& base) {
    const QDir folder(base);
    int removed = 0;
    const QStringList names =
        folder.entryList({QStringLiteral("pelu-test-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray path = folder.filePath(name).toLocal8Bit();
        const int lock = lockFolder(path);
        if (lock < 0) {
            continue;  // its owner still runs
        }
        struct stat info {};
        if (::fstat(lock, &info) == 0 && info.st_uid == ::geteuid()) {
            removeDirectoryAt(AT_FDCWD, path.constData(), 0);
            ++removed;
        }
        ::close(lock);
    }
    return removed;
}

}  // namespace pelutest
