#include "support/TestEnvironment.h"

#include "support/OwnedFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelutest {

namespace {
QString& rootPath() {
    static QString path;
    return path;
}
}  // namespace

void isolateUserFolders() {
    // What test processes that were killed outright left here goes first.
    const QString temporary = QDir::tempPath();
    sweepLeftoverFolders(temporary);
    rootPath() = makeOwnedFolder(temporary);
    if (rootPath().isEmpty()) {
        std::abort();
    }
    const QDir root(rootPath());
    for (const char* sub : {"home", "data", "config", "cache", "runtime", "tmp"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    // Private to this user, but for the temporary folder in it, which is
    // reached as the machine's own: tests that run a step as another user
    // (a folder it may not read) work in there.
    for (const char* sub : {"home", "data", "config", "cache", "runtime"}) {
        ::chmod(root.filePath(QString::fromLatin1(sub)).toUtf8().constData(), 0700);
    }
    ::chmod(rootPath().toUtf8().constData(), 0711);
    ::chmod(root.filePath(QStringLiteral("tmp")).toUtf8().constData(), 01777);
    setenv("HOME", root.filePath(QStringLiteral("home")).toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toUtf8().constData(), 1);
    // What the tests and the programs they start make in the temporary
    // folder goes with this one: a test process started by a test makes
    // its own folder in there too.
    setenv("TMPDIR", root.filePath(QStringLiteral("tmp")).toUtf8().constData(), 1);
}

void leaveDesktopSession() {
    // A test process that a test started keeps what that test set for it
    // (a scale factor, say).
    if (qEnvironmentVariableIsSet("PELU_TEST_LEFT_DESKTOP_SESSION")) {
        return;
    }
    setenv("PELU_TEST_LEFT_DESKTOP_SESSION", "1", 1);
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
          "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "SESSION_MANAGER", "QT_QPA_PLATFORMTHEME",
          "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_IM_MODULE",
          "QT_LOGGING_RULES", "QT_LOGGING_CONF", "GTK_THEME", "GTK2_RC_FILES", "GTK_RC_FILES", "GDK_SCALE",
          "GDK_DPI_SCALE", "GTK_IM_MODULE", "GTK_MODULES", "XMODIFIERS"}) {
        unsetenv(name);
    }
}

void hideInstalledApplications() {
    const QDir root(rootPath());
    QString installed = qEnvironmentVariable("XDG_DATA_DIRS");
    if (installed.isEmpty()) {
        installed = QStringLiteral("/usr/local/share:/usr/share");
    }
    // One private folder for each installed one, in the same order, holding
    // only its MIME database and icons.
    QStringList dataDirs;
    for (const QString& dir : installed.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString own = root.filePath(QStringLiteral("share-%1").arg(dataDirs.size()));
        root.mkpath(own);
        for (const char* part : {"mime", "icons", "pixmaps"}) {
            const QString from = QDir(dir).filePath(QString::fromLatin1(part));
            if (QFileInfo(from).isDir()) {
                QFile::link(from, QDir(own).filePath(QString::fromLatin1(part)));
            }
        }
        dataDirs << own;
    }
    root.mkpath(QStringLiteral("etc-xdg"));
    setenv("XDG_DATA_DIRS", dataDirs.join(QLatin1Char(':')).toUtf8().constData(), 1);
    setenv("XDG_CONFIG_DIRS", root.filePath(QStringLiteral("etc-xdg")).toUtf8().constData(), 1);
}

void removeUserFolders() { removeOwnedFolder(); }

QString isolatedRoot() { return rootPath(); }

QString besideTests(const QString& fileName) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        if (deadline.hasExpired()) {
            return predicate();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace pelutest
