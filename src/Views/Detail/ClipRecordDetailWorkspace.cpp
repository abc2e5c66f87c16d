#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include "Platform/Workspace/DesktopApps.h"
#include "Platform/Workspace/StartupNotification.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Views/Detail/FileManagerForeground.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Base/Logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

PELU_LOGGING_CATEGORY(lcDetailWorkspace, "clip-record-detail-workspace")

using ClipRecordDetailWorkspace::RevealDone;
using ClipRecordDetailWorkspace::RevealResult;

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
int& timeoutMs() {
    // A file manager that is started for the request may take a few seconds.
    static int milliseconds = 10000;
    return milliseconds;
}

// A local file's URL as other programs read it: escapes of the name's own bytes.
QUrl handedOn(const QUrl& url) {
    return url.isLocalFile() ? FileUtils::fileURL(url.toLocalFile()) : url;
}

bool launchDefaultApp(const QUrl& given, const QString& startupId = QString()) {
    const QUrl url = handedOn(given);
    if (openOverride()) {
        return openOverride()(url);
    }
    QString error;
    const bool launched = DesktopApps::launchDefault(url.toEncoded(), &error, startupId);
    if (!error.isEmpty()) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 默认应用启动失败:" << error;
    }
    return launched;
}

// The file manager's new window, brought to the front for the user's click
// unless the panel is shown again meanwhile: one of the process that answered
// (the bus's word on its connection) and not among `before`, the windows
// there were when it was asked.
void bringForward(const QString& sender, const FileManagerForeground::Before& before) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << sender;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, before] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCWarning(lcDetailWorkspace).noquote() << "⚠️ Finder 激活失败: " + reply.errorMessage();
            return;
        }
        FileManagerForeground::start(reply.arguments().first().toLongLong(), before, [] {
            const Services* services = Services::shared();
            return services && services->mainWindowManager && services->mainWindowManager->isMainWindowVisible();
        });
    });
}

// No file manager took the request: open the folder that holds the first file.
RevealResult openFolder(const QList<QUrl>& urls, const QString& startupId) {
    const QString folder = QFileInfo(urls.first().toLocalFile()).absolutePath();
    return launchDefaultApp(QUrl::fromLocalFile(folder), startupId) ? RevealResult::shown : RevealResult::failed;
}

// Asks the file manager without waiting for it. The one answer (reply, error
// or time-out) decides: only an answer that says the file manager is not
// there, refused, or left the bus without answering falls back to the folder,
// so the files never show twice.
// The startup id lets the window that shows them come to the front where the
// window manager prevents focus stealing.
void defaultReveal(const QList<QUrl>& urls, QObject* context, const RevealDone& done, quint32 userTime) {
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(openFolder(urls, StartupNotification::idForUserTime(userTime)));
        return;
    }
    QStringList uris;
    for (const QUrl& url : urls) {
        uris << QString::fromUtf8(handedOn(url).toEncoded());
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << uris << StartupNotification::idForUserTime(userTime);
    // Before the file manager hears of it, so its new window is not yet there.
    const FileManagerForeground::Before before = FileManagerForeground::takeBefore();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs()), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context ? context : watcher,
                     [watcher, urls, done, userTime, before] {
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         if (reply.type() != QDBusMessage::ErrorMessage) {
                             bringForward(reply.service(), before);
                             done(RevealResult::shown);
                             return;
                         }
                         if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
                             qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件管理器未应答 ShowItems";
                             // Our own time-out has no sender: the file manager has
                             // the call and may still show the files. When it left
                             // the bus without answering, the bus answers in its
                             // place, and nothing will show them.
                             if (reply.service() != QLatin1String("org.freedesktop.DBus")) {
                                 done(RevealResult::noAnswer);
                                 return;
                             }
                         } else {
                             qCWarning(lcDetailWorkspace).noquote()
                                 << "⚠️ 文件管理器 ShowItems 失败:" << reply.errorName() << reply.errorMessage();
                         }
                         done(openFolder(urls, StartupNotification::idForUserTime(userTime)));
                     });
}

QString defaultApplicationName(const QUrl& url) {
    if (url.isLocalFile()) {
        const std::optional<QByteArray> path = FileUtils::systemPath(url.toLocalFile());
        return path ? DesktopApps::defaultNameForFile(*path) : QString();
    }
    if (!url.scheme().isEmpty()) {
        return DesktopApps::defaultNameForScheme(url.scheme().toUtf8());
    }
    return QString();
}

}  // namespace

namespace ClipRecordDetailWorkspace {

void setRevealHandler(RevealHandler handler) { revealOverride() = std::move(handler); }
void setOpenHandler(OpenHandler handler) { openOverride() = std::move(handler); }
void setAppNameHandler(AppNameHandler handler) { appNameOverride() = std::move(handler); }
int fileManagerTimeoutMs() { return timeoutMs(); }
void setFileManagerTimeoutMs(int milliseconds) { timeoutMs() = milliseconds; }

void reveal(const QList<ClipRecordDetailFileReference>& references, QObject* context, RevealDone done,
            quint32 userTime) {
    QList<QUrl> urls;
    urls.reserve(references.size());
    for (const ClipRecordDetailFileReference& reference : references) {
        urls << FileUtils::storedFileURL(reference.path);
    }
    reveal(urls, context, std::move(done), userTime);
}

void reveal(const QList<QUrl>& urls, QObject* context, RevealDone done, quint32 userTime) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    const std::optional<QList<QUrl>> found = paths.isEmpty() ? QList<QUrl>() : FileLooks::within<QList<QUrl>>(
        QStringLiteral("files shown: ") + FileUtils::shownText(paths.first()), paths, LookedFileTypes::actionBound,
        [paths] {
            QList<QUrl> there;
            for (const QString& path : paths) {
                if (FileUtils::existsOnDisk(path)) {
                    there << QUrl::fromLocalFile(path);
                }
            }
            return there;
        });
    if (!found) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件所在的文件系统未应答，不显示:" << FileUtils::shownText(paths.first());
        done(RevealResult::unanswered);
        return;
    }
    const QList<QUrl>& existing = *found;
    if (existing.isEmpty()) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ Finder 显示失败，文件不存在或不可访问";
        done(RevealResult::missing);
        return;
    }
    // Exactly one answer is passed on, and none once the context is gone.
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    auto answered = std::make_shared<bool>(false);
    const QString first = existing.first().toLocalFile();
    RevealDone once = [guard, guarded, answered, first, done = std::move(done)](RevealResult result) {
        if (*answered || (guarded && !guard)) {
            return;
        }
        *answered = true;
        if (result == RevealResult::failed) {
            qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件管理器显示失败: path=" << first;
        }
        done(result);
    };
    if (revealOverride()) {
        revealOverride()(existing, context, std::move(once));
    } else {
        defaultReveal(existing, context, once, userTime);
    }
}

OpenResult open(const QUrl& url) {
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        const bool answered = FileLooks::within<bool>(QStringLiteral("file opened: ") + FileUtils::shownText(path),
                                                      {path}, LookedFileTypes::actionBound, [path] {
                                                          FileUtils::entryKind(path);
                                                          return true;
                                                      }).has_value();
        if (!answered) {
            qCWarning(lcDetailWorkspace).noquote() << "⚠️ 文件所在的文件系统未应答，不打开:" << FileUtils::shownText(path);
            return OpenResult::unanswered;
        }
    }
    const bool opened = launchDefaultApp(url);
    if (!opened) {
        qCWarning(lcDetailWorkspace).noquote() << "⚠️ 无法打开外部资源: path=" + url.path();
    }
    return opened ? OpenResult::opened : OpenResult::failed;
}

QString defaultAppName(const QUrl& url, const QString& fallback) {
    const QString name = appNameOverride() ? appNameOverride()(url) : defaultApplicationName(url);
    return name.isEmpty() ? fallback : name;
}

}  // namespace ClipRecordDetailWorkspace
