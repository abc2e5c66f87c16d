#pragma once

#include "Platform/IconTheme/DesktopIconTheme.h"

#include <xcb/xcb.h>

#include <memory>

class XcbConnection;
class XcbEventThread;

// The desktop's icon theme on an X server: the settings daemon owns the
// selection _XSETTINGS_S<screen> and keeps its settings in the property
// _XSETTINGS_SETTINGS of the owner's window. A thread of its own follows,
// over a private connection, the selection's owner (through XFixes, and the
// MANAGER message a daemon sends as it starts) and the property's changes.
class X11DesktopIconTheme : public DesktopIconTheme {
    Q_OBJECT
public:
    explicit X11DesktopIconTheme(QObject* parent);
    ~X11DesktopIconTheme() override;

private:
    // Reads the owner and its settings again, watching the owner's window
    // first; what the daemon names, empty for none. Called with the
    // connection locked.
    QString readLocked();
    // On the follower thread: reads again after events that can change the
    // answer, and tells the name on the object's thread.
    void takeEvents();

    std::unique_ptr<XcbConnection> x_;
    std::unique_ptr<XcbEventThread> events_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t settings_ = XCB_ATOM_NONE;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    uint8_t selectionNotify_ = 0;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    QString told_;
};
