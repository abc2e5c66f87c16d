#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace pelutest {

// Writes the icon theme `name` into `iconsFolder` (an icons folder of the XDG
// data folders): an index.theme that inherits `inherits` (none when empty)
// and, for each name given, a 48-pixel application icon filled with one
// colour.
void writeIconTheme(const QString& iconsFolder, const QString& name, const QString& inherits,
                    const QList<std::pair<QString, QColor>>& icons);

// Writes the desktop entry `<id>.desktop` into `applicationsFolder`.
void writeDesktopEntry(const QString& applicationsFolder, const QString& id, const QString& name,
                       const QString& icon);

// The colour in the middle of an image.
QColor middleColour(const QImage& image);

// Settings as a settings daemon publishes them (_XSETTINGS_SETTINGS): each
// value an int (an integer setting), a QColor (a colour) or a QString.
QByteArray xsettingsData(const QList<std::pair<QByteArray, QVariant>>& settings, bool mostSignificantFirst = false,
                         quint32 serial = 1);

}  // namespace pelutest
