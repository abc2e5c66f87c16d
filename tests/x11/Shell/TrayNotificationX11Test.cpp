// With a tray host that draws the items itself (a StatusNotifierItem host on
// the session bus, as most desktops have), nobody tells Pelu where its item
// is, so no pill can point at it: the launch hint comes as a notification
// instead, once, and the item keeps its icon meanwhile. Such a host shows the
// menu the item exports over D-Bus on a right click.
#include "support/TestEnvironment.h"
#include "support/TrayMenuTitles.h"
#include "x11/Shell/PeluProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <optional>

#include <gtest/gtest.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// The watcher a StatusNotifierItem host runs, with a host registered. It
// keeps each item's bus name, as a host reaches the item there.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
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
    QStringList itemSenders;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
        items.append(service);
        itemSenders.append(message().service());
    }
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

// One entry of an exported menu, as com.canonical.dbusmenu's GetLayout gives it.
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;

    // The label, "-" for a separator.
    QString title() const {
        return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                   ? QStringLiteral("-")
                   : properties.value(QStringLiteral("label")).toString();
    }
};

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuEntry childEntry;
        child.variant().value<QDBusArgument>() >> childEntry;
        entry.children.append(childEntry);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// The tray item as its host sees it over the bus: its properties and the
// menu it exports. Each call waits with the event loop running, as the
// watcher and the notification server of this process must go on answering.
struct HostedItem {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString service;

    QDBusMessage call(const QDBusMessage& message) const {
        QDBusPendingCall pending = bus.asyncCall(message);
        waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(60));
        return pending.reply();
    }

    QVariant property(const QString& name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusMessage reply = call(get);
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }
    QString menuPath() const { return property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(); }

    QDBusMessage callMenu(const QString& method, const QVariantList& arguments) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, menuPath(), QStringLiteral("com.canonical.dbusmenu"), method);
        message.setArguments(arguments);
        return call(message);
    }
    // What a host does as it opens the menu: it tells the item, then reads
    // the entries.
    std::optional<MenuEntry> open() const {
        callMenu(QStringLiteral("AboutToShow"), {0});
        callMenu(QStringLiteral("Event"), {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(0)), 0u});
        const QDBusMessage reply = callMenu(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
            return std::nullopt;
        }
        MenuEntry root;
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        return root;
    }
    QStringList titles() const {
        QStringList titles;
        if (const std::optional<MenuEntry> root = open()) {
            for (const MenuEntry& entry : root->children) {
                titles.append(entry.title());
            }
        }
        return titles;
    }
    void click(int id) const {
        callMenu(QStringLiteral("Event"), {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }
};

// Pelu started in a home of its own on a desktop whose host draws the tray
// items; its item has gone to the host over the bus.
struct TrayNotificationX11 : ::testing::Test {
    StatusNotifierDesktop desktop;
    QTemporaryDir home;
    PeluProcess pelu;

    void SetUp() override {
        ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: "
                                            << qPrintable(PeluProcess::program());
        ASSERT_TRUE(desktop.up) << "no session bus";
        pelu.useHome(home.path());
        ASSERT_TRUE(pelu.start());
        ASSERT_TRUE(waitUntil([&] { return !desktop.watcher.items.isEmpty(); }, std::chrono::seconds(30)))
            << pelu.log().constData();
    }
};

TEST_F(TrayNotificationX11, TheLaunchHintIsANotificationWhereTheItemsPlaceIsUnknown) {
    // The item went to the host over the bus; the hint comes as its notification.
    ASSERT_TRUE(waitUntil([&] { return !desktop.notifications.shown.isEmpty(); }, std::chrono::seconds(30)))
        << pelu.log().constData();
    EXPECT_EQ(desktop.notifications.shown.first().summary, QStringLiteral("Pelu"));
    EXPECT_EQ(desktop.notifications.shown.first().body, QStringLiteral("Pelu is ready to use!"));
    // While it shows, the item keeps its own icon: it asks for no attention.
    const HostedItem item{QDBusConnection::sessionBus(), desktop.watcher.itemSenders.first()};
    EXPECT_EQ(item.property(QStringLiteral("Status")).toString().toStdString(), "Active");
    EXPECT_TRUE(pelu.waitForLog("💬 已展示应用启动提示")) << pelu.log().constData();
    EXPECT_EQ(pelu.count("菜单栏图标位置仍未就绪"), 0);
    EXPECT_EQ(pelu.count("菜单栏按钮窗口尚未就绪"), 0);
    pelu.stop();
    EXPECT_EQ(pelu.count("💬 已展示应用启动提示"), 1);
}

// The host shows the item's own menu: a right click there never reaches Pelu
// as a click. Its entries are read when the host opens it, in the language of
// that moment, and a chosen entry is carried out.
TEST_F(TrayNotificationX11, TheHostShowsTheItemsExportedMenuBuiltAtEachOpening) {
    const HostedItem item{QDBusConnection::sessionBus(), desktop.watcher.itemSenders.first()};
    ASSERT_NE(item.menuPath().toStdString(), "/NO_DBUSMENU");
    ASSERT_FALSE(item.menuPath().isEmpty()) << pelu.log().constData();
    // A left click stays a click (it shows the panel), not an opening of the menu.
    EXPECT_FALSE(item.property(QStringLiteral("ItemIsMenu")).toBool());

    const QStringList english = pelutest::englishTrayMenuTitles();
    EXPECT_EQ(item.titles(), english);
    EXPECT_TRUE(pelu.waitForLog("📜 右键打开菜单")) << pelu.log().constData();
    // The entries carry the global shortcuts they stand for.
    const std::optional<MenuEntry> root = item.open();
    ASSERT_TRUE(root && !root->children.isEmpty());
    EXPECT_TRUE(root->children.first().properties.contains(QStringLiteral("shortcut")));

    // The user switches the interface to German: the next opening shows it.
    const QString folder = home.path() + QStringLiteral("/config/com.bramblewick.pelu");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"appLanguage": "de"})");
    settings.close();
    QStringList german;
    ASSERT_TRUE(waitUntil(
        [&] {
            german = item.titles();
            return german.value(0) == QStringLiteral("Pelu öffnen");
        },
        std::chrono::seconds(30)))
        << german.join(QLatin1Char('|')).toStdString() << "\n"
        << pelu.log().constData();
    EXPECT_EQ(german.size(), english.size());
    EXPECT_EQ(german.last(), QStringLiteral("Pelu beenden"));

    // Choosing "Quit" there ends Pelu.
    const std::optional<MenuEntry> shown = item.open();
    ASSERT_TRUE(shown && !shown->children.isEmpty());
    ASSERT_EQ(shown->children.last().title(), QStringLiteral("Pelu beenden"));
    item.click(shown->children.last().id);
    ASSERT_TRUE(pelu.finished(std::chrono::seconds(30))) << pelu.log().constData();
    EXPECT_EQ(pelu.exitCode(), 0);
    EXPECT_EQ(pelu.count("👋 退出应用"), 1);
}

}  // namespace

#include "TrayNotificationX11Test.moc"
