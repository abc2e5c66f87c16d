#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the text of a .desktop file.
namespace DesktopEntryFile {

struct Value {
    QString key;
    QString value;
};

// The key=value lines of the main group ("[Desktop Entry]"), in file order,
// key and value trimmed. Other groups, and lines without a key, are left out.
QList<Value> mainGroup(const QString& text);

// The words of an Exec value: the program first, then its arguments, with
// the escapes of a string value and the quoting of Exec undone. Field codes
// ("%U", "%f") are left as they are written. Empty when a quote is not closed.
QStringList execArguments(const QString& exec);

}  // namespace DesktopEntryFile
