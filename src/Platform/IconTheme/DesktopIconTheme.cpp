#include "Platform/IconTheme/DesktopIconTheme.h"

#include "Base/Logging.h"
#include "Platform/DesktopBackend.h"
#include "Platform/IconTheme/GtkSettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

namespace {
PELU_LOGGING_CATEGORY(lcIconTheme, "icon-theme")
}  // namespace

DesktopIconTheme& DesktopIconTheme::shared() {
    // Made anew for an application object that follows a gone one.
    static QPointer<DesktopIconTheme> theme;
    if (!theme) {
        theme = DesktopBackend::makeDesktopIconTheme(QCoreApplication::instance());
    }
    return *theme;
}

DesktopIconTheme::DesktopIconTheme(QObject* parent)
    : QObject(parent), settingsFiles_(new QFileSystemWatcher(this)) {
    const auto filesChanged = [this] {
        watchSettingsFiles();
        update();
    };
    connect(settingsFiles_, &QFileSystemWatcher::fileChanged, this, filesChanged);
    connect(settingsFiles_, &QFileSystemWatcher::directoryChanged, this, filesChanged);
    watchSettingsFiles();
}

void DesktopIconTheme::setSettingsDaemonTheme(const QString& name) {
    if (name != daemonTheme_ || name_.isEmpty()) {
        daemonTheme_ = name;
        update();
    }
}

void DesktopIconTheme::update() {
    QString name = daemonTheme_;
    if (name.isEmpty()) {
        name = GtkSettingsFile::iconThemeName();
    }
    if (name.isEmpty()) {
        name = QString::fromLatin1(defaultTheme);
    }
    if (name == name_) {
        return;
    }
    const bool first = name_.isEmpty();
    name_ = name;
    qCInfo(lcIconTheme).noquote() << "🎨 桌面图标主题: " + name;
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
