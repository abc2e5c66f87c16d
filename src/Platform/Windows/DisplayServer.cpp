/*
 * Talks to the X server about the program's own windows over the connection Qt already holds, and
 * turns the device pixels it reports into Qt's device-independent ones. Functions that need the
 * connection fetch it first and return an empty answer without one. The arithmetic is kept apart
 * from the talking: frameExtentsFrom, workAreaOnScreen and strutAreaOnScreen take plain values,
 * bound or refuse them, and pass results only through isSoundFrame or isSoundArea. usableArea
 * joins the two halves, with WorkAreaWatcher supplying the raw values.
 */
#include "Platform/Windows/DisplayServer.h"

#include "Platform/Windows/CompositorWatcher.h"
#include "Platform/Windows/WorkAreaWatcher.h"
#include "Platform/Workspace/XcbConnection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
// Null before the application object exists and on a platform other than X11; the callers' null
// checks rest on this.
QNativeInterface::QX11Application* x11Application() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

xcb_connection_t* x11Connection() {
    auto* x11 = x11Application();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server on each call, as nothing is cached here. The 0 lets the server create a
// name it does not know yet, so XCB_ATOM_NONE means that the request failed, not that the name is
// unused.
xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

constexpr auto values32 = &XcbConnection::values32;

// Only sends the request; the reply is collected through the cookie. The length counts 32-bit
// units, so at most 4096 values come back.
xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) {
    return xcb_get_property(c, 0, window, atom, type, 0, 4096);
}

// The 32-bit values of a CARDINAL property; empty when it is not set.
QList<quint32> cardinals(xcb_connection_t* c, xcb_window_t window, const QByteArray& name) {
    const xcb_atom_t atom = internAtom(c, name);
    if (atom == XCB_ATOM_NONE) {
        return {};
    }
    return values32(c, askProperty(c, window, atom, XCB_ATOM_CARDINAL), XCB_ATOM_CARDINAL);
}

xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The largest coordinate or size an X server keeps.
constexpr quint32 kMaxCoordinate = 32767;

// X coordinates and sizes are 16 bits: nothing larger means anything.
qint64 bounded(quint32 value) { return std::min<quint32>(value, kMaxCoordinate); }

// A scale as Qt might report it, kept to one that turns any X coordinate
// into one that an int holds.
qreal soundRatio(qreal ratio) { return ratio > 0 && std::isfinite(ratio) ? std::clamp(ratio, 0.125, 64.0) : 1.0; }

// Device pixels to device-independent ones, rounded away from the inside
// of what they bound.
int toLogicalCeil(qint64 value, qreal ratio) { return int(std::ceil(double(value) / ratio - 1e-6)); }
// The small term absorbs floating-point error: a quotient of 2.9999999 counts as 3 instead of
// losing a whole pixel, while 2.5 still gives 2.
int toLogicalFloor(qint64 value, qreal ratio) { return int(std::floor(double(value) / ratio + 1e-6)); }

// A screen's device frame: it starts where its device-independent one does;
// only its size is scaled.
QRect deviceFrame(const QRect& screen, qreal ratio) {
    // Rounds to the nearest device pixel: a width of 1707 at ratio 1.125 is 1920.375, so 1920.
    const auto scaled = [ratio](int length) {
        return int(std::lround(std::clamp(length * ratio, 0.0, double(kMaxCoordinate))));
    };
    return QRect(screen.topLeft(), QSize(scaled(screen.width()), scaled(screen.height())));
}

// The device-independent part of `screen` that the device rectangle from
// (x0, y0) to (x1, y1), end excluded, covers, rounded inwards; none where it
// is not sound there.
std::optional<QRect> logicalArea(qint64 x0, qint64 y0, qint64 x1, qint64 y1, const QRect& screen, qreal ratio) {
    // For a screen at (1920, 0) of 1280x720 and ratio 1.5, the device frame is 1920x1080 at the
    // same origin. A device area from x 1970 to 3840 over the full height starts 50 pixels in,
    // 33.3 units rounded up to 34, and ends at 1280, which gives (1954, 0) with size 1246x720.
    const QRect device = deviceFrame(screen, ratio);
    x0 = std::max<qint64>(x0, device.x());
    y0 = std::max<qint64>(y0, device.y());
    x1 = std::min<qint64>(x1, qint64(device.x()) + device.width());
    y1 = std::min<qint64>(y1, qint64(device.y()) + device.height());
    if (x1 <= x0 || y1 <= y0) {
        return std::nullopt;
    }
    // Only the distance from the origin is scaled, because both frames share that corner. Scaling
    // the absolute position would shift the area on every screen that does not start at 0.
    const QPoint origin = screen.topLeft();
    const int left = toLogicalCeil(x0 - origin.x(), ratio);
    const int top = toLogicalCeil(y0 - origin.y(), ratio);
    const int right = toLogicalFloor(x1 - origin.x(), ratio);
    const int bottom = toLogicalFloor(y1 - origin.y(), ratio);
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    const QRect area(origin.x() + left, origin.y() + top, right - left, bottom - top);
    return DisplayServer::isSoundArea(area, screen) ? std::optional<QRect>(area) : std::nullopt;
}

}  // namespace

namespace DisplayServer {

bool isCompositing() { return CompositorWatcher::shared().isCompositing(); }

// The answer may also be the pointer root value, which is no window; giveInputFocus passes over
// it, so a result can be handed back there unchecked.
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
    // The checked request and the wait for its outcome collect an error here, for instance for a
    // window that has just gone, instead of leaving it to turn up among the events of Qt's
    // connection.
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
    // Each rectangle becomes four values in a row: 200x50 at (0, 0) is written as 0, 0, 200, 50.
    // An empty list still replaces the property, with no values.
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
    // The handle is checked before winId() is called below, since winId() would create the native
    // window if there were none.
    if (!c || !window || !window->handle()) {
        return std::nullopt;
    }
    const QScreen* screen = window->screen();
    // Without a screen of known size the limit falls back to the largest X size, so the soundness
    // check still has a bound to work with.
    const QSize room = screen && !screen->geometry().isEmpty() ? screen->geometry().size()
                                                               : QSize(int(kMaxCoordinate), int(kMaxCoordinate));
    return frameExtentsFrom(cardinals(c, xcb_window_t(window->winId()), "_NET_FRAME_EXTENTS"), room,
                            window->devicePixelRatio());
}

std::optional<QMargins> frameExtentsFrom(const QList<quint32>& values, const QSize& screen, qreal ratio) {
    // The count is tested first because the scan reads exactly four values and would run past the
    // end of a shorter list.
    if (values.size() < 4 || std::any_of(values.begin(), values.begin() + 4,
                                         [](quint32 value) { return value > kMaxCoordinate; })) {
        return std::nullopt;
    }
    // With values 3, 3, 40, 3 and ratio 1.5, left, right and bottom become 2, and top becomes 27
    // from 26.7.
    ratio = soundRatio(ratio);
    // The property lists left, right, top and bottom.
    const QMargins frame(toLogicalCeil(values[0], ratio), toLogicalCeil(values[2], ratio),
                         toLogicalCeil(values[1], ratio), toLogicalCeil(values[3], ratio));
    return isSoundFrame(frame, screen) ? std::optional<QMargins>(frame) : std::nullopt;
}

// The comparison is strict so that at least one unit is left for the window: sides of 400 and 400
// are refused on a width of 800. The sums are made in 64 bits because two large ints could
// overflow.
bool isSoundFrame(const QMargins& frame, const QSize& screen) {
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
           qint64(frame.left()) + frame.right() < screen.width() &&
           qint64(frame.top()) + frame.bottom() < screen.height();
}

std::optional<QMargins> frameAround(const QWindow* window) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->handle()) {
        return std::nullopt;
    }
    const auto own = xcb_window_t(window->winId());
    const xcb_window_t root = rootWindow(c);
    // Window managers nest a client a level or two deep; past a few levels
    // the tree is not a frame's.
    xcb_window_t top = own;
    // Climbs from the window until the parent is the root, so that `top` ends as the outermost
    // ancestor, the one whose position is given in root coordinates. Each level costs a round
    // trip.
    for (int level = 0; level < 8; ++level) {
        xcb_generic_error_t* error = nullptr;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), &error);
        free(error);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        free(tree);
        // Reached when the query failed, as for a window destroyed meanwhile, or when the window
        // has no parent.
        if (parent == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        if (parent == root) {
            break;
        }
        top = parent;
    }
    // The window is a direct child of the root, so nothing has been put around it.
    if (top == own) {
        return std::nullopt;
    }
    // All three requests are sent before the first reply is awaited, so they share one round trip.
    // The client's position has to be translated to the root, because its own geometry is relative
    // to its parent.
    const auto frameCookie = xcb_get_geometry(c, top);
    const auto ownCookie = xcb_get_geometry(c, own);
    const auto originCookie = xcb_translate_coordinates(c, own, root, 0, 0);
    xcb_generic_error_t* error = nullptr;
    auto* frame = xcb_get_geometry_reply(c, frameCookie, &error);
    free(std::exchange(error, nullptr));
    auto* inner = xcb_get_geometry_reply(c, ownCookie, &error);
    free(std::exchange(error, nullptr));
    auto* origin = xcb_translate_coordinates_reply(c, originCookie, &error);
    free(error);
    std::optional<QMargins> margins;
    if (frame && inner && origin) {
        const qint64 outerX = frame->x;
        const qint64 outerY = frame->y;
        // X keeps the border outside width and height, while x and y name the corner outside the
        // border, so it counts twice. A frame at x 100, 806 wide with border 2, ends at 910; a
        // client 800 wide at 105 ends at 905, leaving 5 on each side.
        const qint64 outerRight = outerX + frame->width + 2 * qint64(frame->border_width);
        const qint64 outerBottom = outerY + frame->height + 2 * qint64(frame->border_width);
        const qint64 innerRight = qint64(origin->dst_x) + inner->width;
        const qint64 innerBottom = qint64(origin->dst_y) + inner->height;
        const qreal ratio = soundRatio(window->devicePixelRatio());
        // A negative distance means that the client reaches outside the frame. It is kept as -1 so
        // that isSoundFrame refuses it; rounding up could turn a small negative value into 0 and
        // let it pass.
        const auto side = [ratio](qint64 device) {
            return device < 0 ? -1 : toLogicalCeil(std::min<qint64>(device, kMaxCoordinate), ratio);
        };
        const QMargins seen(side(origin->dst_x - outerX), side(origin->dst_y - outerY), side(outerRight - innerRight),
                            side(outerBottom - innerBottom));
        const QScreen* screen = window->screen();
        if (screen && isSoundFrame(seen, screen->geometry().size())) {
            margins = seen;
        }
    }
    free(frame);
    free(inner);
    free(origin);
    return margins;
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
    // Sent to the root with the substructure masks, which is how a client message reaches the
    // window manager: it is the client that selects those events there.
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

bool windowManagerSupports(const QByteArray& name) {
    xcb_connection_t* c = x11Connection();
    if (!c) {
        return false;
    }
    const xcb_window_t root = rootWindow(c);
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    // Two reads are needed: the root names a window, and that window must carry the same property
    // with its own id. An id left behind on the root fails the second read.
    const QList<quint32> announced = values32(c, askProperty(c, root, check, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW);
    // The window manager's own window names itself; a window gone says nothing.
    if (announced.isEmpty() ||
        values32(c, askProperty(c, announced.first(), check, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW).value(0) !=
            announced.first()) {
        return false;
    }
    // Interning creates a name that is missing, so having an atom proves nothing; the answer rests
    // on finding it in the list.
    const xcb_atom_t wanted = internAtom(c, name);
    const QList<quint32> supported =
        values32(c, askProperty(c, root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM), XCB_ATOM_ATOM);
    return wanted != XCB_ATOM_NONE && supported.contains(wanted);
}

bool isFrameExtentsChange(const void* event, WId window) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit marks events sent by another client; it is masked out so that those count as
    // well.
    if (!generic || (generic->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(event);
    if (property->window != xcb_window_t(window)) {
        return false;
    }
    xcb_connection_t* c = x11Connection();
    // Kept between calls, since this runs for incoming events and interning costs a round trip. A
    // failed lookup leaves it unset and is tried again on the next call.
    static xcb_atom_t extents = XCB_ATOM_NONE;
    if (extents == XCB_ATOM_NONE && c) {
        extents = internAtom(c, "_NET_FRAME_EXTENTS");
    }
    return extents != XCB_ATOM_NONE && property->atom == extents;
}

std::optional<QRect> workAreaOnScreen(const QList<quint32>& workAreas, quint32 desktop, const QRect& screen,
                                      qreal ratio) {
    // Four values belong to each desktop, so desktop 1 starts at index 4. The product is made in
    // qsizetype, and a desktop past the end of the list gives none.
    const qsizetype first = qsizetype(desktop) * 4;
    if (workAreas.size() < first + 4 || screen.isEmpty()) {
        return std::nullopt;
    }
    // An area of 0, 30, 3840, 1050 spanning two 1920x1080 screens at ratio 1 gives the second one,
    // at x 1920, the part (1920, 30) of 1920x1050.
    const qint64 x = bounded(workAreas[first]);
    const qint64 y = bounded(workAreas[first + 1]);
    return logicalArea(x, y, x + bounded(workAreas[first + 2]), y + bounded(workAreas[first + 3]), screen,
                       soundRatio(ratio));
}

std::optional<QRect> strutAreaOnScreen(const QList<QList<quint32>>& struts, const QSize& root, const QRect& screen,
                                       qreal ratio) {
    if (screen.isEmpty()) {
        return std::nullopt;
    }
    ratio = soundRatio(ratio);
    const QRect device = deviceFrame(screen, ratio);
    // Guards against a negative or oversized root, because right and bottom struts are subtracted
    // from these.
    const qint64 width = std::min<qint64>(std::max(root.width(), 0), kMaxCoordinate);
    const qint64 height = std::min<qint64>(std::max(root.height(), 0), kMaxCoordinate);
    // The sides of what is left, end excluded.
    qint64 x0 = device.x();
    qint64 y0 = device.y();
    qint64 x1 = x0 + device.width();
    qint64 y1 = y0 + device.height();
    for (const QList<quint32>& strut : struts) {
        if (strut.size() < 4) {
            continue;
        }
        // With 12 values, a start and end pair for each edge follows the four widths, from index 4
        // on. With fewer, each strut counts along its whole edge.
        const bool partial = strut.size() >= 12;
        const auto value = [&strut](int i) { return bounded(strut[i]); };
        // Whether the stretch of an edge from value(i) to value(i + 1), both
        // included, meets the screen's stretch from `from` to `to`.
        const auto meets = [&](int i, qint64 from, qint64 to) {
            if (!partial || (value(i) == 0 && value(i + 1) == 0)) {
                return true;
            }
            // The strut's end is included and the screen's is not, hence the + 1. A dock along 0
            // to 1919 does not meet a screen that starts at 1920, as 1920 > 1920 is false. A range
            // whose start lies after its end meets nothing.
            return value(i) <= value(i + 1) && value(i) < to && value(i + 1) + 1 > from;
        };
        qint64 left = device.x();
        qint64 top = device.y();
        qint64 right = left + device.width();
        qint64 bottom = top + device.height();
        if (value(0) > 0 && meets(4, device.y(), qint64(device.y()) + device.height())) {
            // Struts are measured from the root's edge, not the screen's: a left strut of 40 takes
            // nothing from a screen that starts at 1920.
            left = std::max(left, value(0));
        }
        if (value(1) > 0 && meets(6, device.y(), qint64(device.y()) + device.height())) {
            // Counted back from the root's right edge: with a root 3840 wide, a strut of 60 ends
            // the room at 3780, which leaves a screen ending at 1920 whole.
            right = std::min(right, width - value(1));
        }
        if (value(2) > 0 && meets(8, device.x(), qint64(device.x()) + device.width())) {
            top = std::max(top, value(2));
        }
        if (value(3) > 0 && meets(10, device.x(), qint64(device.x()) + device.width())) {
            bottom = std::min(bottom, height - value(3));
        }
        // A dock that would take most of the screen is not one to make room for.
        if (!logicalArea(left, top, right, bottom, screen, ratio)) {
            continue;
        }
        // The largest strut on a side wins and they do not add up: top docks of 30 and 40 take 40,
        // since both are measured from the same edge.
        x0 = std::max(x0, left);
        y0 = std::max(y0, top);
        x1 = std::min(x1, right);
        y1 = std::min(y1, bottom);
    }
    // Checked once more, because struts that pass singly may take too much together: 300 at the
    // top and 300 at the bottom of 1080 leave 480, less than half.
    return logicalArea(x0, y0, x1, y1, screen, ratio);
}

bool isSoundArea(const QRect& area, const QRect& screen) {
    // Doubling the area avoids the rounding of a halved screen: on a width of 1367, 683 is refused
    // and 684 passes.
    return !area.isEmpty() && screen.contains(area) && 2 * qint64(area.width()) >= screen.width() &&
           2 * qint64(area.height()) >= screen.height();
}

QRect usableArea(const QScreen* screen) {
    if (!screen) {
        return {};
    }
    const QRect full = screen->geometry();
    if (WorkAreaWatcher* watcher = WorkAreaWatcher::shared()) {
        const WorkAreaWatcher::Desktop desktop = watcher->desktop();
        // A window manager that keeps no work area (awesome, twm) still
        // leaves the docks their room.
        const std::optional<QRect> area =
            desktop.workAreas.isEmpty()
                ? strutAreaOnScreen(desktop.struts, desktop.root, full, screen->devicePixelRatio())
                : workAreaOnScreen(desktop.workAreas, desktop.currentDesktop, full, screen->devicePixelRatio());
        // A published work area that is not sound leads straight to the whole screen; the struts
        // are consulted only when the list is empty.
        return area ? *area : full;
    }
    // Elsewhere the platform's own word, where it is sound.
    const QRect available = screen->availableGeometry().intersected(full);
    return isSoundArea(available, full) ? available : full;
}

QString displayName() {
    if (auto* x11 = x11Application()) {
        if (Display* display = x11->display()) {
            // The text belongs to the X connection; the QString holds its own copy.
            return QString::fromLocal8Bit(XDisplayString(display));
        }
    }
    return {};
}

}  // namespace DisplayServer
