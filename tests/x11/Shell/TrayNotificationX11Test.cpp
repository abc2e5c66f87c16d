// With a tray host that draws the items itself (a StatusNotifierItem host on
// the session bus, as most desktops have), nobody tells Pelu where its item
// is, so no pill can point at it: the launch hint comes as the item's own
// notification instead, once.
#include "support/TestEnvironment.h"
#include "x11/Shell/PeluProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// The watcher a StatusNotifierItem host runs, with a host registered.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return items; }

    QStringList items;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}
};

// A notification server that keeps what it is asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString summary;
        QString body;
    };
    QList<Shown> shown;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                             const QStringList&, const QVariantMap&, int) {
        shown.append({summary, body});
        return uint(shown.size());
    }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    Q_SCRIPTABLE void CloseNotification(uint) {}
};

// Puts both on the session bus for as long as it lives.
struct StatusNotifierDesktop {
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeStatusNotifierWatcher watcher;
    FakeNotificationServer notifications;
    bool up = false;

    StatusNotifierDesktop() {
        const auto exports = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties;
        up = bus.isConnected() && bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, exports) &&
             bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
             bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications, exports) &&
             bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~StatusNotifierDesktop() {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
};

TEST(TrayNotificationX11, TheLaunchHintIsANotificationWhereTheItemsPlaceIsUnknown) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    StatusNotifierDesktop desktop;
    ASSERT_TRUE(desktop.up) << "no session bus";
    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start());
    // The item goes to the host over the bus; the hint comes as its notification.
    ASSERT_TRUE(waitUntil([&] { return !desktop.watcher.items.isEmpty(); }, std::chrono::seconds(30)))
        << pelu.log().constData();
    ASSERT_TRUE(waitUntil([&] { return !desktop.notifications.shown.isEmpty(); }, std::chrono::seconds(30)))
        << pelu.log().constData();
    EXPECT_EQ(desktop.notifications.shown.first().summary, QStringLiteral("Pelu"));
    EXPECT_EQ(desktop.notifications.shown.first().body, QStringLiteral("Pelu is ready to use!"));
    EXPECT_TRUE(pelu.waitForLog("💬 已展示应用启动提示")) << pelu.log().constData();
    EXPECT_EQ(pelu.count("菜单栏图标位置仍未就绪"), 0);
    EXPECT_EQ(pelu.count("菜单栏按钮窗口尚未就绪"), 0);
    pelu.stop();
    EXPECT_EQ(pelu.count("💬 已展示应用启动提示"), 1);
}

}  // namespace

#include "TrayNotificationX11Test.moc"
