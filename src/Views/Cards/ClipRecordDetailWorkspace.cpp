#include "Views/Cards/ClipRecordDetailWorkspace.h"

#include "Utils/FileUtils.h"
#include "Utils/Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>

#include <gio/gio.h>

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
    GError* error = nullptr;
    const QByteArray uri = url.toEncoded();
    const gboolean launched = g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error);
    if (error) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 默认应用启动失败:" << QString::fromUtf8(error->message);
        g_error_free(error);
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
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件管理器 ShowItems 失败:" << reply.errorMessage();
        return false;
    }
    return true;
}

bool defaultReveal(const QList<QUrl>& urls) {
    if (showItemsThroughFileManager(urls)) {
        return true;
    }
    // No file manager on the bus: open the folder that holds the first file.
    const QString folder = QFileInfo(urls.first().toLocalFile()).absolutePath();
    return launchDefault(QUrl::fromLocalFile(folder));
}

QString applicationName(GAppInfo* info) {
    if (!info) {
        return QString();
    }
    QString name = QString::fromUtf8(g_app_info_get_display_name(info));
    if (name.isEmpty()) {
        name = QString::fromUtf8(g_app_info_get_name(info));
    }
    if (name.isEmpty()) {
        // No name in the entry: its desktop-file id without ".desktop".
        name = QString::fromUtf8(g_app_info_get_id(info));
        name.remove(QStringLiteral(".desktop"));
    }
    return name;
}

QString defaultApplicationName(const QUrl& url) {
    GAppInfo* info = nullptr;
    if (url.isLocalFile()) {
        const QByteArray path = QFile::encodeName(url.toLocalFile());
        gboolean uncertain = FALSE;
        gchar* type = g_content_type_guess(path.constData(), nullptr, 0, &uncertain);
        if (type) {
            info = g_app_info_get_default_for_type(type, FALSE);
            g_free(type);
        }
    } else if (!url.scheme().isEmpty()) {
        info = g_app_info_get_default_for_uri_scheme(url.scheme().toUtf8().constData());
    }
    const QString name = applicationName(info);
    if (info) {
        g_object_unref(info);
    }
    return name;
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
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) {
            existing << url;
        }
    }
    if (existing.isEmpty()) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ Finder 显示失败，文件不存在或不可访问";
        return false;
    }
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
