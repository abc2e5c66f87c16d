#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>

#include <memory>

class XcbConnection;
class XcbEventThread;

// What the desktop leaves to windows, as the X server has it, kept between
// looks: the current desktop's work area where the desktop publishes one,
// else the struts of the mapped windows that may be docks. It is read over a
// connection of its own, which asks the server to tell of each change to
// what was read (the root's work area, current desktop and client list, the
// root's children and theirs, the struts and map state of the windows read)
// before it reads, so no change falls between a read and its watch. A look
// reads again only after a change that can alter the answer (a window that
// reserves nothing, such as our own panel and menus, may come and go); else
// it costs one round trip, which sees every change the server made before
// the look.
class WorkAreaWatcher : public QObject {
public:
    struct Desktop {
        // The values of _NET_WORKAREA (x, y, width and height for each
        // desktop); empty where the desktop publishes none.
        QList<quint32> workAreas;
        // The current desktop (_NET_CURRENT_DESKTOP), 0 when unknown.
        quint32 currentDesktop = 0;
        // Where there is no work area: each mapped window's
        // _NET_WM_STRUT_PARTIAL (12 values), else its _NET_WM_STRUT (4).
        QList<QList<quint32>> struts;
        // The whole root's size in device pixels.
        QSize root;
    };

    // The atoms read and watched, the same over every connection.
    struct Atoms {
        quint32 workArea = 0;
        quint32 currentDesktop = 0;
        quint32 clientList = 0;
        quint32 strutPartial = 0;
        quint32 strut = 0;
    };

    // The watcher of the display of the application's X connection, made on
    // first use on the application's thread; none off X11.
    static WorkAreaWatcher* shared();

    // The desktop as the server has it now. Safe from any thread.
    Desktop desktop();

private:
    explicit WorkAreaWatcher(QObject* application);
    ~WorkAreaWatcher() override;

    void takeEvents();

    // None where the server took no other connection: each look then reads
    // it all over the application's own connection.
    std::unique_ptr<XcbConnection> x_;
    std::unique_ptr<XcbEventThread> events_;
    Atoms atoms_;
    quint32 root_ = 0;
    // The numbers the application's own connection gives its windows.
    struct {
        quint32 base = 0;
        quint32 mask = 0;
    } ownIds_;
    Desktop desktop_;
    bool workAreaChanged_ = true;
    bool strutsChanged_ = true;
    // From the last read of the struts: each window read, those whose
    // mapping or end matters, and whether any window's may.
    QSet<quint32> seen_;
    QSet<quint32> bearers_;
    bool deepBearer_ = false;
};
