#pragma once

#include "support/ExternalCommand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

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

// The bound for what a terminal starts, up to its shell reading. A terminal
// starts its command and each new tab's shell in a session of their own,
// which the scheduler puts in a group of its own: beside two busy loops on
// two cores such a program has been seen waiting to run for 15 to 60 s, now
// and then longer, where the same program started in the test's own session
// ran at once. A login shell starts more than one program.
constexpr std::chrono::seconds terminalStartBound{120};

// What a test's terminal runs, and how the test knows that a shell in it
// reads what is typed. The terminal's command shows its line with the
// shell's own builtins, so that only the shells themselves are started. Each
// shell that starts in the terminal, a new tab's too, makes a file of its own
// from its start-up files (in a home of the terminal's own), right before it
// reads its first line.
class TerminalShells {
public:
    TerminalShells() {
        const QByteArray started = "[ -d \"$HOME/started\" ] && : >\"$HOME/started/$$\"\n";
        for (const char* name : {".bash_profile", ".bashrc", ".profile"}) {
            QFile file(QDir(home_.path()).filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(started);
            }
        }
        QDir(home_.path()).mkdir(QStringLiteral("started"));
    }

    // The variables the terminal is started with (by env): its home, and
    // bash as the shell of its new tabs.
    QStringList environment() const {
        return {QStringLiteral("HOME=") + home_.path(), QStringLiteral("SHELL=/bin/bash")};
    }

    // The command that shows `line` a hundred times, makes `ready`, then
    // runs a shell.
    static QString command(const QByteArray& line, const QString& ready) {
        return QStringLiteral("sh -c 'i=0; while [ $i -lt 100 ]; do echo %1; i=$((i+1)); done; : >%2; exec sh'")
            .arg(QString::fromLatin1(line), ready);
    }

    // How many shells have started in the terminal so far.
    qsizetype started() const {
        return QDir(QDir(home_.path()).filePath(QStringLiteral("started"))).entryList(QDir::Files).size();
    }

private:
    QTemporaryDir home_;
};

}  // namespace capturetest
