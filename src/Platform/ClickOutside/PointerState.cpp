/*
 * Takes a single snapshot of the pointer, with the button state from the X server, or from Qt when
 * there is no X11 connection or the query fails.
 */
#include "Platform/ClickOutside/PointerState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

PointerState PointerState::current() {
    PointerState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr)) {
            constexpr uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                         XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
            // The reply's mask also carries modifier keys such as Shift and Caps Lock, so only the
            // button bits are tested.
            state.anyButtonPressed = (reply->mask & buttons) != 0;
            free(reply);
            // Device pixels to Qt's logical coordinates.
            state.position = QCursor::pos();
            return state;
        }
    }
    state.position = QCursor::pos();
    // Qt knows only of buttons from events delivered to this application.
    state.anyButtonPressed = QGuiApplication::mouseButtons() != Qt::NoButton;
    return state;
}
