#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

// A top-level window of another client as the window list sees it. The frame
// is in global screen coordinates and includes the window manager's frame.
struct ClientWindow {
    quint32 window = 0;
    qint64 pid = 0;
    QString identifier;
    QRect frame;
    bool viewable = false;

    bool operator==(const ClientWindow&) const = default;
};
