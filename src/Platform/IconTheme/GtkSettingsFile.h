#pragma once

#include <QString>
#include <QStringList>

// GTK's own settings files (settings.ini), where desktops without a settings
// daemon and tools such as lxappearance keep the user's icon theme.
namespace GtkSettingsFile {

// The files read, first the one that wins: the user's GTK 3 file, the
// user's GTK 4 file, then the GTK 3 file of each folder of $XDG_CONFIG_DIRS.
QStringList files();

// gtk-icon-theme-name of the [Settings] group of the first of files() that
// names one; empty when none does.
QString iconThemeName();

// The value of `key` in the [Settings] group of a settings.ini text; empty
// when the group does not hold it.
QString settingsValue(const QString& text, const QString& key);

}  // namespace GtkSettingsFile
