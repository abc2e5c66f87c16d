#include "Utils/FileLooks.h"

#include "Base/Logging.h"
#include "Utils/FileUtils.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

PELU_LOGGING_CATEGORY(lcFileLooks, "file-looks")

namespace FileLooks {

namespace detail {

struct Look {
    QString what;
    QList<QByteArray> paths;  // as the system knows them
    bool ended = false;
    bool overdue = false;
    QList<QByteArray> mounts;  // those of its paths, once it is overdue
};

}  // namespace detail

namespace {

using detail::Look;

// More unfinished looks than this are not started: each may hold a thread
// for as long as a mount hangs.
constexpr std::size_t kMaximumUnfinished = 32;

// One lock for the list and every look in it: looks are few and short.
struct Looks {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<std::shared_ptr<Look>> unfinished;
};

Looks& looks() {
    static auto* all = new Looks;  // never destroyed: looks may outlive main()
    return *all;
}

// A mount point of /proc/self/mountinfo as the system knows it: its
// spaces, tabs, line breaks and backslashes are written as octal escapes.
QByteArray unescapedMountPoint(const QByteArray& field) {
    QByteArray point;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QByteArray digits = field.mid(i + 1, 3);
        const bool escape = field.at(i) == '\\' && digits.size() == 3 &&
                            std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '7'; });
        if (escape) {
            point += char(digits.toInt(nullptr, 8));
            i += 3;
        } else {
            point += field.at(i);
        }
    }
    return point;
}

// The mount points of this process, read from the kernel's own table: a
// read that never waits on a mounted file system.
QList<QByteArray> mountPoints() {
    QList<QByteArray> points;
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table) return points;
    char* line = nullptr;
    size_t capacity = 0;
    while (::getline(&line, &capacity, table) > 0) {
        const QList<QByteArray> fields = QByteArray(line).split(' ');
        if (fields.size() > 4) points.append(unescapedMountPoint(fields.at(4)));
    }
    std::free(line);
    std::fclose(table);
    return points;
}

bool isUnder(const QByteArray& path, const QByteArray& mountPoint) {
    if (mountPoint == "/") return path.startsWith('/');
    return path == mountPoint || path.startsWith(mountPoint + '/');
}

// The mount each path lies under, as far as its text says: the longest mount
// point it starts with. A symbolic link into another mount is not followed
// (that would be a look), so such a path counts as under the link's mount.
QList<QByteArray> mountsOf(const QList<QByteArray>& paths, const QList<QByteArray>& points) {
    QList<QByteArray> mounts;
    for (const QByteArray& path : paths) {
        QByteArray longest;
        for (const QByteArray& point : points) {
            if (point.size() > longest.size() && isUnder(path, point)) longest = point;
        }
        if (!longest.isEmpty() && !mounts.contains(longest)) mounts.append(longest);
    }
    return mounts;
}

// Whether a path lies under a mount that a look past its bound still holds.
// Called with the lock held.
bool underHeldMount(const QList<QByteArray>& paths) {
    QList<QByteArray> held;
    for (const std::shared_ptr<Look>& look : looks().unfinished) {
        if (look->overdue) held += look->mounts;
    }
    if (held.isEmpty()) return false;
    const QList<QByteArray> mounts = mountsOf(paths, mountPoints());
    return std::any_of(mounts.cbegin(), mounts.cend(), [&](const QByteArray& mount) { return held.contains(mount); });
}

// Marks a look that did not end in time as past its bound. Called with the
// lock held.
void markOverdue(Look& look) {
    if (look.ended || look.overdue) return;
    look.overdue = true;
    look.mounts = mountsOf(look.paths, mountPoints());
    QStringList mounts;
    for (const QByteArray& mount : look.mounts) mounts << FileUtils::shownText(FileUtils::pathFromNative(mount));
    qCWarning(lcFileLooks).noquote() << "⏳ 文件查看未按时应答，其挂载点下的查看先不等待:" << look.what
                                     << mounts.join(QStringLiteral(", "));
}

void finish(const std::shared_ptr<Look>& look) {
    std::lock_guard lock(looks().mutex);
    looks().unfinished.remove(look);
    look->ended = true;
    if (look->overdue) {
        qCInfo(lcFileLooks).noquote() << "✅ 迟到的文件查看已结束:" << look->what;
    }
    looks().ended.notify_all();
}

}  // namespace

namespace detail {

std::shared_ptr<Look> start(const QString& what, const QStringList& paths, std::function<void()> run) {
    auto look = std::make_shared<Look>();
    look->what = what;
    for (const QString& path : paths) {
        if (const std::optional<QByteArray> native = FileUtils::systemPath(path)) look->paths.append(*native);
    }
    {
        std::lock_guard lock(looks().mutex);
        if (looks().unfinished.size() >= kMaximumUnfinished || underHeldMount(look->paths)) return nullptr;
        looks().unfinished.push_back(look);
    }
    try {
        std::thread([look, run = std::move(run)] {
            ::pthread_setname_np(::pthread_self(), "pelu-file-look");
            run();
            finish(look);
        }).detach();
    } catch (const std::system_error& error) {
        qCWarning(lcFileLooks).noquote() << "❌ 无法为文件查看启动线程:" << what << error.what();
        std::lock_guard lock(looks().mutex);
        looks().unfinished.remove(look);
        return nullptr;
    }
    return look;
}

bool wait(const std::shared_ptr<Look>& look, std::chrono::milliseconds bound) {
    std::unique_lock lock(looks().mutex);
    if (looks().ended.wait_for(lock, bound, [&] { return look->ended; })) return true;
    markOverdue(*look);
    return false;
}

bool endedOrOverdue(const std::shared_ptr<Look>& look) {
    std::lock_guard lock(looks().mutex);
    markOverdue(*look);
    return look->ended;
}

}  // namespace detail

QStringList waiting() {
    std::lock_guard lock(looks().mutex);
    QStringList what;
    for (const std::shared_ptr<Look>& look : looks().unfinished) what << look->what;
    return what;
}

}  // namespace FileLooks
