#pragma once

#include "Platform/Windows/WindowList.h"
#include "Platform/Workspace/XcbConnection.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

// The window list of an X server: _NET_CLIENT_LIST_STACKING (else
// _NET_CLIENT_LIST, else the root's children), each window named like the
// workspace names applications, its frame taken with _NET_FRAME_EXTENTS.
// Watching selects structure events on the window through Qt's own
// connection and reads them in a native event filter.
class X11WindowList : public WindowList, private QAbstractNativeEventFilter {
public:
    X11WindowList();
    ~X11WindowList() override;

    QList<ClientWindow> clientWindows() override;
    int watch(quint32 window, std::function<void()> onChange) override;
    void unwatch(int token) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    QList<xcb_window_t> stackingOrder();
    QRect frameOf(xcb_window_t window, bool* viewable);

    struct Watcher {
        quint32 window;
        std::function<void()> onChange;
    };
    XcbConnection x_;
    QHash<int, Watcher> watchers_;
    int nextToken_ = 1;
    bool filterInstalled_ = false;
};
