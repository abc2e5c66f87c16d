/*
 * Carries out the popover's requests to the desktop and logs those that fail. Each of reveal, open
 * and defaultAppName first looks for a replacement handler and otherwise uses the default built on
 * D-Bus or DesktopApps. The handlers are process-wide state without a lock, and setting one
 * affects the calls that follow. Reveal filters its files before either route sees them.
 */
#include "Views/Cards/ClipRecordDetailWorkspace.h"

#include "Platform/Workspace/DesktopApps.h"
#include "Utils/FileUtils.h"
#include "Utils/Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>

namespace {

PELU_LOGGING_CATEGORY(lcDetailWorkspace, "clip-record-detail-workspace")

ClipRecordDetailWorkspace::RevealHandler& revealOverride() {
    static ClipRecordDetailWorkspace::RevealHandler handler;
    return handler;
}
ClipRecordDetailWorkspace::OpenHandler& openOverride() {
    static ClipRecordDetailWorkspace::OpenHandler handler;
    return handler;
}
ClipRecordDetailWorkspace::AppNameHandler& appNameOverride() {
    static ClipRecordDetailWorkspace::AppNameHandler handler;
    return handler;
}

bool launchDefault(const QUrl& url) {
    QString error;
    const bool launched = DesktopApps::launchDefault(url.toEncoded(), &error);
    // The log depends on the error text alone, while the caller gets the launch result.
    if (!error.isEmpty()) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 默认应用启动失败:" << error;
    }
    return launched;
}

bool showItemsThroughFileManager(const QList<QUrl>& urls) {
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusConnectionInterface* busInterface = bus.interface();
    // A file manager that is not running still counts if the bus can start it on demand. The list
    // of activatable names is requested only when the service is not registered yet.
    const bool available =
        busInterface && (busInterface->isServiceRegistered(service).value() ||
                         busInterface->activatableServiceNames().value().contains(service));
    if (!available) {
        return false;
    }
    QStringList uris;
    for (const QUrl& url : urls) {
        uris << QString::fromUtf8(url.toEncoded());
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << uris << QString();
    // This blocks the calling thread for up to 5000 ms. A timeout arrives as an error reply, so it
    // takes the same way out as a refused call and the folder fallback follows.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件管理器 ShowItems 失败:" << reply.errorMessage();
        return false;
    }
    return true;
}

// The list must not be empty, since the fallback reads its first element; reveal ensures that. For
// /tmp/a/x.txt the fallback opens /tmp/a, and files in other folders are not shown.
bool defaultReveal(const QList<QUrl>& urls) {
    if (showItemsThroughFileManager(urls)) {
        return true;
    }
    // No file manager on the bus: open the folder that holds the first file.
    const QString folder = QFileInfo(urls.first().toLocalFile()).absolutePath();
    return launchDefault(QUrl::fromLocalFile(folder));
}

QString defaultApplicationName(const QUrl& url) {
    if (url.isLocalFile()) {
        return DesktopApps::defaultNameForFile(QFile::encodeName(url.toLocalFile()));
    }
    if (!url.scheme().isEmpty()) {
        return DesktopApps::defaultNameForScheme(url.scheme().toUtf8());
    }
    // With no scheme there is nothing to look up, and the empty name makes defaultAppName return
    // its fallback.
    return QString();
}

}  // namespace

namespace ClipRecordDetailWorkspace {

void setRevealHandler(RevealHandler handler) { revealOverride() = std::move(handler); }
void setOpenHandler(OpenHandler handler) { openOverride() = std::move(handler); }
void setAppNameHandler(AppNameHandler handler) { appNameOverride() = std::move(handler); }

bool reveal(const QList<ClipRecordDetailFileReference>& references) {
    QList<QUrl> urls;
    urls.reserve(references.size());
    for (const ClipRecordDetailFileReference& reference : references) {
        urls << FileUtils::normalizedFileURL(reference.path);
    }
    return reveal(urls);
}

bool reveal(const QList<QUrl>& urls) {
    QList<QUrl> existing;
    for (const QUrl& url : urls) {
        // URLs that are not local files are dropped just like missing files, so a partly stale
        // list still reveals the rest.
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
            existing << url;
        }
    }
    if (existing.isEmpty()) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ Finder 显示失败，文件不存在或不可访问";
        return false;
    }
    // A replacement handler gets the same filtered, non-empty list as the default route.
    const bool shown = revealOverride() ? revealOverride()(existing) : defaultReveal(existing);
    if (!shown) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件管理器显示失败: path=" << existing.first().toLocalFile();
    }
    return shown;
}

void open(const QUrl& url) {
    const bool opened = openOverride() ? openOverride()(url) : launchDefault(url);
    if (!opened) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 无法打开外部资源: path=" + url.path();
    }
}

QString defaultAppName(const QUrl& url, const QString& fallback) {
    const QString name = appNameOverride() ? appNameOverride()(url) : defaultApplicationName(url);
    return name.isEmpty() ? fallback : name;
}

}  // namespace ClipRecordDetailWorkspace
