#pragma once

#include "support/ExternalCommand.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What the terminal tests do with a terminal's text as a hand does: select a
// line with the pointer and read what that put in the primary selection.
namespace capturetest {

inline bool programInstalled(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline QByteArray primarySelection() {
    return pelutest::runCommand(QStringLiteral("xclip"),
                                {QStringLiteral("-selection"), QStringLiteral("primary"), QStringLiteral("-o")})
        .output.trimmed();
}

// A triple click, each press held as a hand holds it, selects the line under the pointer.
inline bool selectLineAt(quint32 window, int x, int y) {
    QStringList arguments = {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                             QString::number(x), QString::number(y)};
    for (int click = 0; click < 3; ++click) {
        arguments << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
                  << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
    }
    return pelutest::xdotool(arguments);
}

}  // namespace capturetest
