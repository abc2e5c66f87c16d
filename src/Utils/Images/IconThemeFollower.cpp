/*
 * Keeps Qt's icon theme settings in step with the desktop's theme. The constructor applies the
 * current theme and listens for changes; a change runs apply(), empties the icon caches and then
 * emits changed(). apply() also builds the IconThemeChain that irregularIconFile() consults. The
 * two share it through a pointer guarded by a mutex, so the check can run on other threads than
 * the one that follows the theme.
 */
#include "Utils/Images/IconThemeFollower.h"

#include "Base/Logging.h"
#include "Platform/IconTheme/DesktopIconTheme.h"
#include "Platform/IconTheme/IconThemeChain.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/FileIconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <memory>

namespace {
PELU_LOGGING_CATEGORY(lcIconThemeFollower, "icon-theme")

QStringList dataDirs() {
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // Empty parts are dropped, or a stray colon would add /icons at the root of the file system.
    return (dirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dirs)
        .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Where themes are looked for: the user's own folders first, then each data folder's icons.
QStringList themeFolders() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons"), dataHome + QStringLiteral("/icons")};
    for (const QString& dir : dataDirs()) {
        folders.append(dir + QStringLiteral("/icons"));
    }
    folders.append(QStringLiteral(":/icons"));
    return folders;
}

// Icons outside any theme, found by name when no theme has them.
QStringList pixmapFolders() {
    QStringList folders;
    for (const QString& dir : dataDirs()) {
        folders.append(dir + QStringLiteral("/pixmaps"));
    }
    return folders;
}

// The chain of the theme chosen, for lookups on any thread.
QMutex chainLock;
// Replaced as a whole under chainLock and never modified in place, so a reader's copy stays valid
// after a change.
std::shared_ptr<const IconThemeChain> chosenChain;
}  // namespace

IconThemeFollower& IconThemeFollower::shared() {
    // Made anew for an application object that follows a gone one.
    static QPointer<IconThemeFollower> follower;
    // The follower is a child of the application object and is deleted with it; the QPointer then
    // turns null.
    if (!follower) {
        follower = new IconThemeFollower(QCoreApplication::instance());
    }
    return *follower;
}

void IconThemeFollower::start() {
    // A QObject must be created in its parent's thread, so calls from other threads, or without an
    // application, do nothing.
    if (QCoreApplication* application = QCoreApplication::instance();
        application && QThread::currentThread() == application->thread()) {
        shared();
    }
}

bool IconThemeFollower::isInstalled(const QString& name) {
    for (const QString& folder : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(folder + u'/' + name + QStringLiteral("/index.theme"))) {
            return true;
        }
    }
    return false;
}

IconThemeFollower::IconThemeFollower(QObject* parent) : QObject(parent) {
    DesktopIconTheme& desktop = DesktopIconTheme::shared();
    connect(&desktop, &DesktopIconTheme::changed, this, [this](const QString& name) {
        // The new theme has to be in place before the caches are emptied, or they could refill
        // from the old one. Listeners come last and find everything ready.
        apply(name);
        AppIconProvider::shared().removeAll();
        FileIconProvider::fileManagerIconCache().removeAll();
        ++generation_;
        Q_EMIT changed();
    });
    apply(desktop.name());
}

QString IconThemeFollower::irregularIconFile(const QString& iconName) {
    std::shared_ptr<const IconThemeChain> chain;
    {
        QMutexLocker lock(&chainLock);
        // Only the pointer is copied under the lock; the lookup itself runs without it.
        chain = chosenChain;
    }
    if (!chain) {
        // Not followed yet: Qt's own choice of theme.
        chain = std::make_shared<IconThemeChain>(QIcon::themeName(), QIcon::themeSearchPaths());
    }
    return chain->irregularIconFile(iconName, QIcon::fallbackSearchPaths());
}

void IconThemeFollower::apply(const QString& desktopTheme) {
    // Folders made since the last look (a theme installed for the user) count.
    const QStringList folders = themeFolders();
    // isInstalled() reads these paths back, so they are set before it is called.
    QIcon::setThemeSearchPaths(folders);
    QIcon::setFallbackSearchPaths(pixmapFolders());
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    const QString fallback = QString::fromLatin1(DesktopIconTheme::defaultTheme);
    themeName_ = desktopTheme;
    if (!isInstalled(themeName_)) {
        themeName_ = fallback;
        qCInfo(lcIconThemeFollower).noquote() << "⚠️ 未安装图标主题 " + desktopTheme + "，改用 " + themeName_;
    }
    auto chain = std::make_shared<const IconThemeChain>(themeName_, folders);
    // A refused theme gives way to the default once; a refused default has nothing left to fall
    // back to and stays.
    if (!chain->refusal().isEmpty() && themeName_ != fallback) {
        qCWarning(lcIconThemeFollower).noquote() << "⚠️ 拒绝图标主题 " + themeName_ + ": " + chain->refusal() + "，改用 " +
                                                fallback;
        themeName_ = fallback;
        chain = std::make_shared<const IconThemeChain>(themeName_, folders);
    }
    if (!chain->refusal().isEmpty()) {
        qCWarning(lcIconThemeFollower).noquote() << "⚠️ 图标主题 " + themeName_ + " 不可用，不从中读取图标: " + chain->refusal();
    }
    {
        QMutexLocker lock(&chainLock);
        // Published before the theme name is set, so that the check already covers the new theme
        // when QIcon starts to use it.
        chosenChain = chain;
    }
    QIcon::setThemeName(themeName_);
}
