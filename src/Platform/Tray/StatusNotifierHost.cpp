/*
 * Asks the StatusNotifierWatcher on the session bus whether a tray host is registered, and keeps
 * the answer for the life of the process.
 */
#include "Platform/Tray/StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace StatusNotifierHost {

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kAnswerTimeoutMs = 5000;

bool askTheBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked first, so a desktop without a watcher gets its answer without the property call.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService)) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread for up to five seconds; an error or a timeout counts as no host.
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}
}  // namespace

bool isPresent() {
    // The first call asks the bus, and a negative answer is kept as well: a host that registers
    // later goes unnoticed.
    static const bool present = askTheBus();
    return present;
}

}  // namespace StatusNotifierHost
