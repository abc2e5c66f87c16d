#pragma once

#include "Platform/Tray/TrayPanel.h"
#include "Platform/Workspace/XcbConnection.h"

#include <QTimer>

#include <memory>

class QSocketNotifier;

// The panel on an X server. The ink comes from the tray manager (the owner
// of _NET_SYSTEM_TRAY_S<screen>) and its _NET_SYSTEM_TRAY_COLORS, followed as
// the property changes or another manager takes the selection. The colour
// around the item is read from the screen where a tray embeds it: from the
// top-level window that holds the item (the dock), near the item. A tray
// paints its bar a moment after it takes an item in or moves it, so that
// colour is read a few times after each such change.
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
    // Reads the panel's colour again, now and a few times after.
    void readBackgroundSoon();
    void readBackground();
    void setLook(const TrayPanelLook& look);

    class ItemEvents;

    XcbConnection connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<ItemEvents> itemEvents_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t colors_ = XCB_ATOM_NONE;
    uint8_t selectionNotify_ = 0;  // the XFixes event type, 0 without XFixes
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    QTimer backgroundTimer_;
    int backgroundReads_ = 0;  // how many of the series after a change are done
    TrayPanelLook look_;
};
