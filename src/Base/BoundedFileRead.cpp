#include "Base/BoundedFileRead.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFileRead {

Result read(const QString& path, qint64 limit) {
    Result result;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || limit < 0) {
        result.outcome = Outcome::missing;
        return result;
    }
    // Opening cannot wait (a FIFO without a writer opens at once), and the
    // kind of file is taken from what was opened, not from the path.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::failed;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.outcome = Outcome::notRegular;
        return result;
    }
    // One byte past the bound tells a file that is too large; the size the
    // file reports is not trusted.
    QByteArray bytes(qsizetype(std::min<qint64>(limit + 1, std::max<qint64>(info.st_size + 1, 4096))), '\0');
    qint64 taken = 0;
    for (;;) {
        if (taken == bytes.size()) {
            if (taken > limit) {
                break;
            }
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t got = ::read(fd, bytes.data() + taken, size_t(bytes.size() - taken));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            result.bytesRead = taken;
            return result;
        }
        if (got == 0) {
            break;
        }
        taken += got;
    }
    ::close(fd);
    result.bytesRead = taken;
    if (taken > limit) {
        result.outcome = Outcome::tooLarge;
        return result;
    }
    bytes.resize(qsizetype(taken));
    result.bytes = std::move(bytes);
    result.outcome = Outcome::read;
    return result;
}

QString describe(Outcome outcome) {
    switch (outcome) {
    case Outcome::read:
        return QStringLiteral("已读取");
    case Outcome::missing:
        return QStringLiteral("不存在");
    case Outcome::notRegular:
        return QStringLiteral("不是普通文件 (FIFO、设备或文件夹)，拒绝读取");
    case Outcome::tooLarge:
        return QStringLiteral("过大，拒绝读取");
    case Outcome::failed:
        break;
    }
    return QStringLiteral("无法读取");
}

}  // namespace BoundedFileRead
