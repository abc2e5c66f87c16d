#include "PeluAppSingleInstance.h"

#include "Platform/Windows/DisplayServer.h"
#include "Base/Constants.h"
#include "Base/Logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcSingleInstance, "app.single-instance")

namespace {
constexpr qsizetype kMaxMessageBytes = 64;
constexpr int kSilentPeerMs = 2000;
// How often a launch that found the lock taken asks again.
constexpr int kLockPollMs = 50;

std::optional<sockaddr_un> socketAddress(const QByteArray& path) {
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

int newSocket(bool nonBlocking) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
}

int connectTo(const sockaddr_un& address) {
    const int fd = newSocket(true);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EAGAIN) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Only this user's processes may ask us to do anything.
bool peerIsSameUser(int fd) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// One peer's connection: its message is read as it comes, up to a small cap.
class Peer : public QObject {
public:
    Peer(int fd, QObject* parent, std::function<void()> reopen)
        : QObject(parent), fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          reopen_(std::move(reopen)) {
        connect(notifier_, &QSocketNotifier::activated, this, [this] { read(); });
        // A peer that says nothing is dropped.
        QTimer::singleShot(kSilentPeerMs, this, [this] { close(); });
    }
    ~Peer() override { closeSocket(); }

private:
    void read() {
        if (fd_ < 0) {
            return;
        }
        char chunk[kMaxMessageBytes + 1];
        const ssize_t count = ::recv(fd_, chunk, size_t(kMaxMessageBytes + 1 - buffer_.size()), 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        if (count <= 0) {
            close();  // the peer went away (or the connection failed) before a whole message
            return;
        }
        buffer_.append(chunk, count);
        const QByteArray message(PeluAppSingleInstance::reopenMessage);
        if (buffer_ == message) {
            close();
            reopen_();
        } else if (buffer_.size() >= message.size() || buffer_.contains('\n')) {
            qCWarning(lcSingleInstance) << "⚠️ 忽略无法识别的单实例消息";
            close();
        }
    }

    void close() {
        if (fd_ >= 0) {
            closeSocket();
            deleteLater();
        }
    }

    void closeSocket() {
        if (fd_ >= 0) {
            notifier_->setEnabled(false);
            ::close(fd_);
            fd_ = -1;
        }
    }

    int fd_;
    QSocketNotifier* notifier_;
    QByteArray buffer_;
    std::function<void()> reopen_;
};

}  // namespace

PeluAppSingleInstance::PeluAppSingleInstance(QObject* parent) : QObject(parent) {}

PeluAppSingleInstance::~PeluAppSingleInstance() { release(); }

void PeluAppSingleInstance::release() {
    if (listenFd_ >= 0) {
        notifier_->setEnabled(false);
        ::close(listenFd_);
        struct stat status {};
        if (::lstat(socketPath_.constData(), &status) == 0 && quint64(status.st_dev) == socketDevice_
            && quint64(status.st_ino) == socketInode_) {
            ::unlink(socketPath_.constData());
        }
        listenFd_ = -1;
    }
    // The socket goes before the lock, so the next holder finds the path
    // free. The lock file stays: removing it would let a launch that opened
    // it just before lock a file nobody else sees.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

QString PeluAppSingleInstance::serverPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QString name = Constants::appId();
    if (const QString display = displayKey(currentDisplayName()); !display.isEmpty()) {
        name += QLatin1Char('.') + display;
    }
    return QDir(folder).filePath(name + QStringLiteral(".instance"));
}

QString PeluAppSingleInstance::currentDisplayName() {
    if (const QString name = DisplayServer::displayName(); !name.isEmpty()) {
        return name;
    }
    return qEnvironmentVariable("DISPLAY");
}

QString PeluAppSingleInstance::displayKey(const QString& displayName) {
    // host:display.screen; the screen is part of the same display, and a
    // local display may be written with or without "unix".
    QString key = displayName.trimmed();
    const qsizetype colon = key.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {};
    }
    QString host = key.left(colon);
    QString number = key.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    if (host == QLatin1String("unix")) {
        host.clear();
    }
    if (number.isEmpty()) {
        return {};
    }
    key = host + QLatin1Char(':') + number;
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    return key;
}

QString PeluAppSingleInstance::lockPath() { return serverPath() + QStringLiteral(".lock"); }

PeluAppSingleInstance::Claim PeluAppSingleInstance::claim() {
    if (lockFd_ >= 0) {
        return Claim::held;
    }
    const QString path = lockPath();
    // Never through a link, and never handed to the programs we start: a
    // child that kept the lock would keep every later launch out.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcSingleInstance).noquote() << "⚠️ 无法打开单实例锁文件: " + path + " (" + systemError() + ")";
        return Claim::unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const bool taken = errno == EWOULDBLOCK;
        if (!taken) {
            qCWarning(lcSingleInstance).noquote() << "⚠️ 无法锁定单实例锁文件: " + path + " (" + systemError() + ")";
        }
        ::close(fd);
        return taken ? Claim::heldElsewhere : Claim::unavailable;
    }
    lockFd_ = fd;
    return Claim::held;
}

PeluAppSingleInstance::Role PeluAppSingleInstance::start(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (claim()) {
        case Claim::held:
            // A Pelu of a build without the lock may listen already.
            if (notifyRunningInstance()) {
                return Role::handedOver;
            }
            listen();  // without the socket this instance still runs; later launches give up on it
            return Role::running;
        case Claim::unavailable:
            if (notifyRunningInstance()) {
                return Role::handedOver;
            }
            listen();
            return Role::running;
        case Claim::heldElsewhere:
            // The holder may still be starting: it listens right after it took the lock.
            if (notifyRunningInstance()) {
                return Role::handedOver;
            }
            if (waited.hasExpired(timeoutMs)) {
                qCWarning(lcSingleInstance).noquote()
                    << "⚠️ 另一个 Pelu 持有单实例锁，但没有应答: " + lockPath();
                return Role::failed;
            }
            ::usleep(kLockPollMs * 1000);
            break;
        }
    }
}

bool PeluAppSingleInstance::notifyRunningInstance(int timeoutMs) {
    const auto address = socketAddress(QFile::encodeName(serverPath()));
    if (!address) {
        return false;
    }
    const int fd = newSocket(false);
    if (fd < 0) {
        return false;
    }
    // Connecting waits only while the listener's queue is full; both waits
    // are bounded by the time-out.
    const int waitMs = qMax(1, timeoutMs);  // zero would mean no limit
    const timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    const size_t length = qstrlen(reopenMessage);
    size_t written = 0;
    while (sent && written < length) {
        const ssize_t count = ::send(fd, reopenMessage + written, length - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        sent = count > 0;
        written += sent ? size_t(count) : 0;
    }
    ::close(fd);
    return sent;
}

bool PeluAppSingleInstance::listen() {
    if (listenFd_ >= 0) {
        return true;
    }
    const QString path = serverPath();
    const QByteArray nativePath = QFile::encodeName(path);
    const auto address = socketAddress(nativePath);
    auto fail = [&](const QString& why) {
        qCWarning(lcSingleInstance).noquote() << "⚠️ 无法监听单实例套接字: " + path + " (" + why + ")";
        return false;
    };
    if (!address) {
        return fail(QStringLiteral("the path is too long"));
    }
    const int fd = newSocket(true);
    if (fd < 0) {
        return fail(systemError());
    }
    auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0; };
    if (!bindTo()) {
        if (errno != EADDRINUSE) {
            const QString why = systemError();
            ::close(fd);
            return fail(why);
        }
        if (const int probe = connectTo(*address); probe >= 0) {
            ::close(probe);
            ::close(fd);
            return fail(QStringLiteral("another instance listens on it"));
        }
        // Nobody answered on it, so the socket is left over from a crash.
        ::unlink(nativePath.constData());
        if (!bindTo()) {
            const QString why = systemError();
            ::close(fd);
            return fail(why);
        }
    }
    // Only this user may connect; nobody can before listen().
    struct stat status {};
    if (::chmod(nativePath.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(nativePath.constData(), &status) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        const QString why = systemError();
        ::close(fd);
        ::unlink(nativePath.constData());
        return fail(why);
    }
    listenFd_ = fd;
    socketPath_ = nativePath;
    socketDevice_ = quint64(status.st_dev);
    socketInode_ = quint64(status.st_ino);
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PeluAppSingleInstance::acceptConnections);
    return true;
}

void PeluAppSingleInstance::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // nothing more waiting (or a failure that the next connection retries)
        }
        serve(fd);
    }
}

void PeluAppSingleInstance::serve(int fd) {
    if (!peerIsSameUser(fd)) {
        qCWarning(lcSingleInstance) << "⚠️ 拒绝来自其他用户的连接";
        ::close(fd);
        return;
    }
    new Peer(fd, this, [this] { Q_EMIT reopenRequested(); });
}
