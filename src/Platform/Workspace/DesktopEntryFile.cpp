#include "Platform/Workspace/DesktopEntryFile.h"

namespace DesktopEntryFile {

QList<Value> mainGroup(const QString& text) {
    QList<Value> values;
    bool inMainGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            continue;
        }
        values.append(Value{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return values;
}

}  // namespace DesktopEntryFile
