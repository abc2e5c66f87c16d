/*
 * Settles which source names the desktop's icon theme and tells when the answer changes.
 * setSettingsDaemonTheme() and the file watcher both end in requestUpdate(), which runs update()
 * at once or leaves it to the settle_ timer. A request carries no name: update() asks the sources
 * again in their order, so a late one sees the latest state. name_ is empty until the first
 * update(), which is how the first name is told from a change.
 */
#include "Platform/IconTheme/DesktopIconTheme.h"

#include "Base/Logging.h"
#include "Platform/DesktopBackend.h"
#include "Platform/IconTheme/GtkSettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

namespace {
PELU_LOGGING_CATEGORY(lcDesktopTheme, "icon-theme")
}  // namespace

DesktopIconTheme& DesktopIconTheme::shared() {
    // Made anew for an application object that follows a gone one.
    static QPointer<DesktopIconTheme> theme;
    // QPointer turns null by itself when its object is destroyed, so one test covers both the
    // first call and a theme that went with its application object.
    if (!theme) {
        theme = DesktopBackend::makeDesktopIconTheme(QCoreApplication::instance());
    }
    return *theme;
}

DesktopIconTheme::DesktopIconTheme(QObject* parent)
    : QObject(parent), settingsFiles_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(settleMilliseconds);
    // Restarting after a late update keeps the spacing: a change at 0 ms is read at once, one at
    // 100 ms waits until 250 ms, one at 300 ms until 500 ms. With nothing pending the timer stays
    // stopped.
    connect(settle_, &QTimer::timeout, this, [this] {
        if (updatePending_) {
            updatePending_ = false;
            update();
            settle_->start();
        }
    });
    const auto filesChanged = [this] {
        watchSettingsFiles();
        requestUpdate();
    };
    connect(settingsFiles_, &QFileSystemWatcher::fileChanged, this, filesChanged);
    connect(settingsFiles_, &QFileSystemWatcher::directoryChanged, this, filesChanged);
    watchSettingsFiles();
}

void DesktopIconTheme::setSettingsDaemonTheme(const QString& name) {
    // daemonTheme_ starts out empty, so without the second condition a first call with an empty
    // name would settle nothing.
    if (name != daemonTheme_ || name_.isEmpty()) {
        daemonTheme_ = name;
        requestUpdate();
    }
}

QString DesktopIconTheme::refusal(const QString& name) {
    // The cheap length test comes first and spares converting a huge name; the byte count then
    // catches, say, 100 Chinese characters, which take 300 bytes.
    if (name.size() > longestName || name.toUtf8().size() > longestName) {
        return QStringLiteral("名称过长 (%1 个字符)").arg(name.size());
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return QStringLiteral("名称含控制字符");
        }
    }
    if (name.contains(u'/') || name == u"." || name == u"..") {
        return QStringLiteral("名称不是单个文件夹名 (绝对路径或含 ../)");
    }
    return {};
}

QString DesktopIconTheme::accepted(const QString& name, const char* source) {
    if (name.isEmpty()) {
        return name;
    }
    const QString why = refusal(name);
    if (why.isEmpty()) {
        return name;
    }
    // A refused name is shown only in part: it may be megabytes long.
    QString shown = name.left(64);
    if (shown.size() < name.size()) {
        shown += QStringLiteral("…");
    }
    qCWarning(lcDesktopTheme).noquote() << "⚠️ 拒绝" + QString::fromUtf8(source) + "给出的图标主题 \"" + shown + "\": " + why;
    return {};
}

void DesktopIconTheme::requestUpdate() {
    if (settle_->isActive()) {
        updatePending_ = true;
        return;
    }
    update();
    settle_->start();
}

void DesktopIconTheme::update() {
    // A refused name comes back empty like a missing one, so both fall through to the next source.
    QString name = accepted(daemonTheme_, "设置守护进程");
    if (name.isEmpty()) {
        name = accepted(GtkSettingsFile::iconThemeName(), "GTK 设置文件");
    }
    if (name.isEmpty()) {
        name = QString::fromLatin1(defaultTheme);
    }
    if (name == name_) {
        return;
    }
    const bool first = name_.isEmpty();
    name_ = name;
    qCInfo(lcDesktopTheme).noquote() << "🎨 桌面图标主题: " + name;
    if (!first) {
        Q_EMIT changed(name);
    }
}

void DesktopIconTheme::watchSettingsFiles() {
    // A file that is replaced (as editors save) leaves the watch; one not
    // made yet is seen through its folder, or the folder's folder.
    QStringList paths;
    for (const QString& file : GtkSettingsFile::files()) {
        const QFileInfo info(file);
        // Each file adds at most one path. With ~/.config there but neither gtk-3.0 nor gtk-4.0 in
        // it, the first file adds ~/.config and the second adds nothing.
        for (const QString& path : {file, info.absolutePath(), QFileInfo(info.absolutePath()).absolutePath()}) {
            if (QFileInfo::exists(path) && !paths.contains(path)) {
                paths.append(path);
                break;
            }
        }
    }
    const QStringList watched = settingsFiles_->files() + settingsFiles_->directories();
    for (const QString& path : paths) {
        if (!watched.contains(path)) {
            settingsFiles_->addPath(path);
        }
    }
}
