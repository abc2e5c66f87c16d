#include "PeluAppSingleInstance.h"

#include "Utils/Constants.h"
#include "Utils/Logging.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

#include <sys/socket.h>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcSingleInstance, "app.single-instance")

namespace {
constexpr qint64 kMaxMessageBytes = 64;

// Only this user's processes may ask us to do anything.
bool peerIsSameUser(const QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
}
}  // namespace

PeluAppSingleInstance::PeluAppSingleInstance(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &PeluAppSingleInstance::handleConnection);
}

PeluAppSingleInstance::~PeluAppSingleInstance() { server_->close(); }

QString PeluAppSingleInstance::serverPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QString name = Constants::bundleIdentifier();
    if (const QString display = displayKey(currentDisplayName()); !display.isEmpty()) {
        name += QLatin1Char('.') + display;
    }
    return QDir(folder).filePath(name + QStringLiteral(".instance"));
}

QString PeluAppSingleInstance::currentDisplayName() {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) {
            return QString::fromLocal8Bit(XDisplayString(display));
        }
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

bool PeluAppSingleInstance::notifyRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(reopenMessage);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return true;
}

bool PeluAppSingleInstance::listen() {
    const QString path = serverPath();
    if (!server_->listen(path)) {
        // Nobody answered on it, so the socket is left over from a crash.
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) {
            qCWarning(lcSingleInstance).noquote() << "⚠️ 无法监听单实例套接字: " + path + " (" +
                                                         server_->errorString() + ")";
            return false;
        }
    }
    return true;
}

void PeluAppSingleInstance::handleConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            qCWarning(lcSingleInstance) << "⚠️ 拒绝来自其他用户的连接";
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded, buffer] {
            if (!guarded) {
                return;
            }
            buffer->append(guarded->read(kMaxMessageBytes + 1 - buffer->size()));
            if (*buffer == reopenMessage) {
                guarded->disconnectFromServer();
                Q_EMIT reopenRequested();
            } else if (buffer->size() >= qsizetype(qstrlen(reopenMessage)) || buffer->contains('\n')) {
                qCWarning(lcSingleInstance) << "⚠️ 忽略无法识别的单实例消息";
                guarded->abort();
            }
        });
        // A peer that says nothing is dropped.
        QTimer::singleShot(2000, socket, [guarded] {
            if (guarded) {
                guarded->abort();
            }
        });
    }
}
