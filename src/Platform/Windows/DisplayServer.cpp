#include "Platform/Windows/DisplayServer.h"

#include "Platform/Windows/CompositorWatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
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

// The 32-bit values of a CARDINAL property; empty when it is not set.
QList<quint32> cardinals(xcb_connection_t* c, xcb_window_t window, const QByteArray& name) {
    const xcb_atom_t atom = internAtom(c, name);
    if (atom == XCB_ATOM_NONE) {
        return {};
    }
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            values.append(data[i]);
        }
    }
    free(reply);
    return values;
}

xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Device pixels to device-independent ones, rounded away from the inside
// of what they bound.
int toLogicalCeil(quint32 value, qreal ratio) { return int(std::ceil(value / ratio - 1e-6)); }

// The largest coordinate or size an X server keeps.
constexpr quint32 kMaxCoordinate = 32767;
}  // namespace

namespace DisplayServer {

bool isCompositing() { return CompositorWatcher::shared().isCompositing(); }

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

std::optional<QMargins> frameExtents(const QWindow* window) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->handle()) {
        return std::nullopt;
    }
    const QList<quint32> extents = cardinals(c, xcb_window_t(window->winId()), "_NET_FRAME_EXTENTS");
    if (extents.size() < 4) {
        return std::nullopt;
    }
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    // The property lists left, right, top and bottom.
    return QMargins(toLogicalCeil(extents[0], ratio), toLogicalCeil(extents[2], ratio),
                    toLogicalCeil(extents[1], ratio), toLogicalCeil(extents[3], ratio));
}

void requestFrameExtents(const QWindow* window) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->handle()) {
        return;
    }
    const xcb_atom_t atom = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (atom == XCB_ATOM_NONE) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom;
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

bool isFrameExtentsChange(const void* event, WId window) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if (!generic || (generic->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(event);
    if (property->window != xcb_window_t(window)) {
        return false;
    }
    xcb_connection_t* c = x11Connection();
    static xcb_atom_t extents = XCB_ATOM_NONE;
    if (extents == XCB_ATOM_NONE && c) {
        extents = internAtom(c, "_NET_FRAME_EXTENTS");
    }
    return extents != XCB_ATOM_NONE && property->atom == extents;
}

std::optional<QRect> workAreaOnScreen(const QList<quint32>& workAreas, quint32 desktop, const QRect& screen,
                                      qreal ratio) {
    const qsizetype first = qsizetype(desktop) * 4;
    if (workAreas.size() < first + 4 || screen.isEmpty()) {
        return std::nullopt;
    }
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        ratio = 1.0;
    }
    // X coordinates and sizes are 16 bits: nothing larger means anything.
    const auto bounded = [](quint32 value) { return int(std::min<quint32>(value, kMaxCoordinate)); };
    const QRect area(bounded(workAreas[first]), bounded(workAreas[first + 1]), bounded(workAreas[first + 2]),
                     bounded(workAreas[first + 3]));
    // A screen's device-independent frame starts where its device frame
    // does; only its size is scaled.
    const auto scaled = [ratio](int length) {
        return int(std::lround(std::clamp(length * ratio, 0.0, double(kMaxCoordinate))));
    };
    const QRect device(screen.topLeft(), QSize(scaled(screen.width()), scaled(screen.height())));
    const QRect cut = area.intersected(device);
    if (cut.isEmpty()) {
        return std::nullopt;
    }
    const QPoint origin = screen.topLeft();
    const int left = toLogicalCeil(quint32(cut.x() - origin.x()), ratio);
    const int top = toLogicalCeil(quint32(cut.y() - origin.y()), ratio);
    const int right = int(std::floor((cut.x() + cut.width() - origin.x()) / ratio + 1e-6));
    const int bottom = int(std::floor((cut.y() + cut.height() - origin.y()) / ratio + 1e-6));
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    return QRect(origin.x() + left, origin.y() + top, right - left, bottom - top);
}

QRect usableArea(const QScreen* screen) {
    if (!screen) {
        return {};
    }
    const QRect full = screen->geometry();
    if (xcb_connection_t* c = x11Connection()) {
        const xcb_window_t root = rootWindow(c);
        const QList<quint32> current = cardinals(c, root, "_NET_CURRENT_DESKTOP");
        const std::optional<QRect> area = workAreaOnScreen(cardinals(c, root, "_NET_WORKAREA"),
                                                           current.isEmpty() ? 0 : current.first(), full,
                                                           screen->devicePixelRatio());
        return area ? *area : full;
    }
    // Elsewhere the platform's own word, where it is sound.
    const QRect available = screen->availableGeometry().intersected(full);
    return available.isEmpty() ? full : available;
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
