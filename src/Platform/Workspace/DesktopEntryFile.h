#pragma once

#include <QList>
#include <QString>

// Reads the text of a .desktop file.
namespace DesktopEntryFile {

struct Value {
    QString key;
    QString value;
};

// The key=value lines of the main group ("[Desktop Entry]"), in file order,
// key and value trimmed. Other groups, and lines without a key, are left out.
QList<Value> mainGroup(const QString& text);

}  // namespace DesktopEntryFile
