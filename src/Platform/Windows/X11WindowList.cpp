/*
 * Lists the applications' windows and reports changes to them, over two X connections. Queries go
 * through x_, under its lock: the stacking order first, then, for each window the workspace can
 * tie to an application, its frame and map state. Watching goes through Qt's connection instead,
 * because only events arriving there reach the native event filter. The filter matches an event's
 * window against the watchers and queues their callbacks on the event loop.
 */
#include "Platform/Windows/X11WindowList.h"

#include "Platform/Workspace/Workspace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace {
xcb_connection_t* qtXcbConnection() {
    // Null before the application object exists and on platforms other than X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

X11WindowList::X11WindowList() = default;

X11WindowList::~X11WindowList() {
    // The application object may be gone before this list is.
    if (filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

QList<xcb_window_t> X11WindowList::stackingOrder() {
    QList<xcb_window_t> windows;
    // The stacking list comes first because it runs bottom to top; the plain client list is in the
    // order the windows were first mapped.
    for (const QByteArray& name : {QByteArrayLiteral("_NET_CLIENT_LIST_STACKING"), QByteArrayLiteral("_NET_CLIENT_LIST")}) {
        xcb_atom_t type = XCB_ATOM_NONE;
        const std::optional<QByteArray> data = x_.property(x_.root(), x_.atom(name), &type);
        // A missing, mistyped or empty property falls through to the next source. Each id takes 4
        // bytes, so 12 bytes give three windows.
        if (data && type == XCB_ATOM_WINDOW && data->size() >= 4) {
            const auto* ids = reinterpret_cast<const quint32*>(data->constData());
            for (qsizetype i = 0; i < data->size() / 4; ++i) {
                windows.append(ids[i]);
            }
            return windows;
        }
    }
    return x_.children(x_.root());
}

QRect X11WindowList::frameOf(xcb_window_t window, bool* viewable) {
    *viewable = false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x_.raw(), xcb_get_window_attributes(x_.raw(), window), nullptr);
    // A window can vanish between being listed and being asked about; the caller then gets a null
    // rectangle and viewable false.
    if (!attributes) {
        return {};
    }
    *viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x_.raw(), xcb_get_geometry(x_.raw(), window), nullptr);
    if (!geometry) {
        return {};
    }
    // The geometry's own position is relative to the parent, which may be a window manager's
    // frame, so only the size is used and the origin is translated to root coordinates below.
    QRect frame(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        x_.raw(), xcb_translate_coordinates(x_.raw(), window, x_.root(), 0, 0), nullptr);
    if (origin) {
        frame.moveTo(origin->dst_x, origin->dst_y);
        std::free(origin);
    }
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::optional<QByteArray> extents = x_.property(window, x_.atom("_NET_FRAME_EXTENTS"), &type);
    if (extents && extents->size() >= 16) {
        const auto* e = reinterpret_cast<const quint32*>(extents->constData());
        // A client of 800x600 at 100,100 with extents 1, 1, 30, 1 becomes 802x631 at 99,70.
        frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));  // left, right, top, bottom
    }
    return frame;
}

QList<ClientWindow> X11WindowList::clientWindows() {
    QList<ClientWindow> result;
    if (!x_.isValid()) {
        return result;
    }
    QList<xcb_window_t> windows;
    {
        // The lock covers only the use of x_; it is released before the workspace is asked and
        // taken again for each frame.
        QMutexLocker lock(&x_.lock());
        windows = stackingOrder();
    }
    for (xcb_window_t window : windows) {
        const std::optional<RunningApplication> app = Workspace::shared().applicationForWindow(window);
        // Windows that belong to no known application are left out.
        if (!app) {
            continue;
        }
        ClientWindow entry;
        entry.window = window;
        entry.pid = app->pid;
        entry.identifier = app->identifier;
        {
            QMutexLocker lock(&x_.lock());
            entry.frame = frameOf(window, &entry.viewable);
        }
        result.append(entry);
    }
    return result;
}

int X11WindowList::watch(quint32 window, std::function<void()> onChange) {
    // Without an X connection of Qt's the watcher is still registered and gets a token, but no
    // event will reach it.
    xcb_connection_t* connection = qtXcbConnection();
    if (connection) {
        if (!filterInstalled_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filterInstalled_ = true;
        }
        // Structure events of a foreign window reach every client that asks;
        // this adds ours without touching what the owner selected.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        // Qt may not send anything soon, and until the request leaves the buffer the server
        // reports nothing.
        xcb_flush(connection);
    }
    const int token = nextToken_++;
    watchers_.insert(token, Watcher{window, std::move(onChange)});
    return token;
}

void X11WindowList::unwatch(int token) {
    // The event selection on the window stays in place, since another watcher may share it; events
    // without a watcher match nothing in the filter.
    watchers_.remove(token);
}

bool X11WindowList::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || watchers_.isEmpty()) {
        return false;
    }
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    xcb_window_t window = XCB_WINDOW_NONE;
    // The top bit marks events sent by another client, such as the ConfigureNotify a window
    // manager sends after a move; masking it lets those count too.
    switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_UNMAP_NOTIFY:
        window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        break;
    case XCB_DESTROY_NOTIFY:
        window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        break;
    default:
        return false;
    }
    QList<std::function<void()>> callbacks;
    for (const Watcher& watcher : std::as_const(watchers_)) {
        if (watcher.window == window && watcher.onChange) {
            callbacks.append(watcher.onChange);
        }
    }
    // Run after the event has been handled: a callback may unwatch.
    for (const auto& callback : callbacks) {
        // The application object as context makes the callback run on its thread.
        QTimer::singleShot(0, QCoreApplication::instance(), callback);
    }
    // Qt must still see the event, so it is never claimed here.
    return false;
}
