#pragma once

// Puts the pointer over our tray item as the X server sees it. The tray host
// moves and resizes its bar as it takes items in, and windows that lay over
// the item (a notice, the launch hint) may still be leaving the screen: a
// click sent to where the item was a moment ago lands elsewhere.
#include "Platform/Tray/TrayItemGeometry.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QByteArray>
#include <QSystemTrayIcon>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace shelltest {

// The deepest window under the pointer, as the X server sees it.
inline xcb_window_t windowUnderPointer() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (;;) {
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        free(reply);
        if (child == XCB_NONE) {
            break;
        }
        window = child;
    }
    xcb_disconnect(c);
    return window;
}

// The window that shows our tray item; none before Qt made it.
inline xcb_window_t trayItemWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (QByteArray(widget->metaObject()->className()) == "QSystemTrayIconSys") {
            return xcb_window_t(widget->winId());
        }
    }
    return XCB_NONE;
}

// Moves the pointer to the item's middle, again wherever the item has gone,
// until the server has the pointer over the item's own window.
inline bool pointAtTrayItem(const QSystemTrayIcon* item,
                            std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return pelutest::waitUntil(
        [&] {
            const QRect place = TrayItemGeometry::of(item);
            if (place.isEmpty()) {
                return false;
            }
            const QPoint middle = place.center();
            return pelutest::xdotool({QStringLiteral("mousemove"), QString::number(middle.x()),
                                      QString::number(middle.y())}) &&
                   trayItemWindow() != XCB_NONE && windowUnderPointer() == trayItemWindow();
        },
        timeout);
}

}  // namespace shelltest
