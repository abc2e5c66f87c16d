#include "Platform/Windows/DisplayServer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {
QNativeInterface::QX11Application* x11Application() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

xcb_connection_t* x11Connection() {
    auto* x11 = x11Application();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
}  // namespace

namespace DisplayServer {

bool isCompositing() {
    xcb_connection_t* c = x11Connection();
    if (!c) {
        return false;
    }
    const xcb_atom_t atom = internAtom(c, "_NET_WM_CM_S0");
    if (atom == XCB_ATOM_NONE) {
        return false;
    }
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
    const bool compositing = owner && owner->owner != XCB_NONE;
    free(owner);
    return compositing;
}

quint32 inputFocus() {
    xcb_connection_t* c = x11Connection();
    if (!c) {
        return 0;
    }
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const quint32 focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

void giveInputFocus(quint32 window) {
    xcb_connection_t* c = x11Connection();
    if (!c || window == 0 || window == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return;
    }
    xcb_void_cookie_t cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        free(error);
    }
}

void setBlurBehindRegion(WId window, const QList<QRect>& rects) {
    xcb_connection_t* c = x11Connection();
    if (!c) {
        return;
    }
    const xcb_atom_t atom = internAtom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (atom == XCB_ATOM_NONE) {
        return;
    }
    QList<quint32> values;
    for (const QRect& rect : rects) {
        values << quint32(rect.x()) << quint32(rect.y()) << quint32(rect.width()) << quint32(rect.height());
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), atom, XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.constData());
    xcb_flush(c);
}

void flush() {
    if (xcb_connection_t* c = x11Connection()) {
        xcb_flush(c);
    }
}

QString displayName() {
    if (auto* x11 = x11Application()) {
        if (Display* display = x11->display()) {
            return QString::fromLocal8Bit(XDisplayString(display));
        }
    }
    return {};
}

}  // namespace DisplayServer
