#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The program behind an X window, as far as the server and /proc tell, also
// for a bare window without properties (the clipboard window of a background
// service): the window's own WM_CLASS, and the process of the client that
// made it with its name and command line.
struct WindowProgram {
    QString windowInstance;  // first part of WM_CLASS; empty when it has none
    QString windowClass;     // second part
    qint64 pid = 0;          // 0 when unknown
    QString processName;     // /proc/PID/comm
    QStringList arguments;   // /proc/PID/cmdline

    bool operator==(const WindowProgram&) const = default;
};
