#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A running application as the desktop sees it: the name shown to the user,
// a stable identifier (the desktop-file id where one matches, else the
// window class), the process id, the X11 window that stands for it and that
// window's class (the second part of WM_CLASS; empty when it has none).
struct RunningApplication {
    QString name;
    QString identifier;
    qint64 pid = 0;
    quint32 window = 0;
    QString windowClass = QString();

    bool operator==(const RunningApplication&) const = default;
};

Q_DECLARE_METATYPE(RunningApplication)
