#pragma once

#include "Platform/Tray/TrayPanel.h"
#include "Platform/Workspace/XcbConnection.h"

#include <QList>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// The panel on an X server. The ink comes from the tray manager (the owner
// of _NET_SYSTEM_TRAY_S<screen>) and its _NET_SYSTEM_TRAY_COLORS, followed as
// the property changes or another manager takes the selection. The colours
// around the item are read from the screen where a tray embeds it: from the
// top-level window that holds the item (the dock), near the item; where the
// tray host draws the item itself, from where it draws its items. A tray
// paints its bar a moment after it takes an item in or moves it, so those
// colours are read a few times after each such change, and again once the bar
// has repainted (a new theme) or a window that lay over it has gone.
class X11TrayPanel : public TrayPanel {
    Q_OBJECT
public:
    X11TrayPanel();
    ~X11TrayPanel() override;

    TrayPanelLook look() const override { return look_; }

private:
    void readEvents();
    // Who manages the tray now, and the colours it asks for.
    void readManager();
    void readHostInk();
    // Reads the panel's colours again, now and a few times after.
    void readBackgroundSoon();
    void readBackground();
    // Hears of the next repaint of the bar's top-level window.
    void followRepaints(xcb_window_t topLevel);
    // Hears when one of the windows that lie over the bar goes or moves.
    void watchCovers(const QList<xcb_window_t>& covers);
    // What this connection asks to be told of `window`: the manager's
    // property changes, a cover's moves and end.
    uint32_t eventsWanted(xcb_window_t window) const;
    void setLook(const TrayPanelLook& look);

    class ItemEvents;

    XcbConnection connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<ItemEvents> itemEvents_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t colors_ = XCB_ATOM_NONE;
    uint8_t selectionNotify_ = 0;  // the XFixes event type, 0 without XFixes
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    uint8_t damageNotify_ = 0;  // the Damage event type, 0 without Damage
    xcb_window_t repainted_ = XCB_WINDOW_NONE;  // the window whose repaints are followed
    uint32_t damage_ = 0;
    QList<xcb_window_t> covers_;  // windows that lay over the bar at the last read
    QTimer repaintTimer_;
    QTimer backgroundTimer_;
    int backgroundReads_ = 0;  // how many of the series after a change are done
    TrayPanelLook look_;
};
