#pragma once

#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <optional>

// The windows of an X desktop that show the bar a tray sits in, and those
// that lie over it, found through a connection of our own.
namespace TrayBarWindows {

// The window's place in root coordinates; empty when it is gone.
QRect placeOnRoot(xcb_connection_t* c, xcb_window_t window, xcb_window_t root);

// The child of the root that holds `window` (the dock of a tray, or the
// frame a window manager put it in); none when `window` is not inside another.
xcb_window_t topLevelAbove(xcb_connection_t* c, xcb_window_t window, xcb_window_t root);

// Where a tray host that draws its items itself shows them.
struct HostArea {
    xcb_window_t topLevel = XCB_WINDOW_NONE;  // the child of the root that shows it
    QRect area;                               // in root coordinates
};

// The part of the screen where the host that owns the tray `manager` draws
// its items, found among the shown windows of the same X client: a plug-in
// window it has embedded in a panel (the tray plug-in of a panel that runs
// its plug-ins apart), else the largest of its docks. None when it shows
// neither.
std::optional<HostArea> hostArea(xcb_connection_t* c, xcb_window_t root, xcb_window_t manager);

// A window shown over a top-level window, and its place.
struct Cover {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect place;
};

// The shown, drawing children of the root that are stacked above
// `topLevel` and lie over `area` (root coordinates): window manager frames,
// menus, pop-ups, any of our own windows.
QList<Cover> coversOver(xcb_connection_t* c, xcb_window_t root, xcb_window_t topLevel, const QRect& area);

}  // namespace TrayBarWindows
