/*
 * Finds the icon theme's name in GTK's settings.ini files. files() builds the paths from the XDG
 * variables, iconThemeName() reads them in that order with a size limit, and settingsValue() looks
 * for the key in each text until one gives a name. Nothing is cached, so a call sees the
 * environment and the files as they are then.
 */
#include "Platform/IconTheme/GtkSettingsFile.h"

#include "Base/BoundedFileRead.h"
#include "Base/Logging.h"

#include <QDir>

namespace GtkSettingsFile {

namespace {
PELU_LOGGING_CATEGORY(lcGtkSettingsFile, "icon-theme")

// Settings files are a few lines long; a larger file is not one.
constexpr qint64 largestFile = 1024 * 1024;

QString configHome() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return home.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : home;
}

QStringList configDirs() {
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // Empty entries are dropped: "/etc/xdg::/opt/xdg" gives two folders, not a third path that
    // starts at "/gtk-3.0".
    return (dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}
}  // namespace

QStringList files() {
    QStringList result{configHome() + QStringLiteral("/gtk-3.0/settings.ini"),
                       configHome() + QStringLiteral("/gtk-4.0/settings.ini")};
    for (const QString& dir : configDirs()) {
        result.append(dir + QStringLiteral("/gtk-3.0/settings.ini"));
    }
    return result;
}

QString iconThemeName() {
    for (const QString& path : files()) {
        const BoundedFileRead::Result file = BoundedFileRead::read(path, largestFile);
        if (file.outcome != BoundedFileRead::Outcome::read) {
            // A missing file is passed over silently, any other failure is logged; the search goes
            // on either way.
            if (file.outcome != BoundedFileRead::Outcome::missing) {
                qCWarning(lcGtkSettingsFile).noquote()
                    << "⚠️ GTK 设置文件" + BoundedFileRead::describe(file.outcome) + ": " + path;
            }
            continue;
        }
        const QString name = settingsValue(QString::fromUtf8(file.bytes), QStringLiteral("gtk-icon-theme-name"));
        if (!name.isEmpty()) {
            return name;
        }
    }
    return {};
}

QString settingsValue(const QString& text, const QString& key) {
    bool inSettings = false;
    QString value;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            inSettings = line == QLatin1String("[Settings]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Needing equals > 0 drops lines without "=" (-1) and those with an empty key (0). The
        // split is at the first "=", so "key=a=b" has the value "a=b".
        if (inSettings && equals > 0 && line.left(equals).trimmed() == key) {
            value = line.mid(equals + 1).trimmed();  // a later line wins, as in GTK
        }
    }
    return value;
}

}  // namespace GtkSettingsFile
