/*
 * Wraps one xcb connection in blocking calls that send a request, wait for the reply, copy what is
 * needed and free it. If the connection could not be opened, connection_ stays null and the calls
 * that use it return empty results; screenNumberOf() and values32() instead use the connection
 * passed to them, unchecked. Nothing here takes a lock, though atom() changes the cache atoms_, so
 * threads that share an object must hold one around their calls, as X11Workspace does.
 */
#include "Platform/Workspace/XcbConnection.h"

#include <poll.h>

#include <cstdlib>

// An empty name lets xcb use the DISPLAY variable. xcb_connect() returns an object even on
// failure, and that one has to be disconnected too. A display of :0.1 gives screenNumber 1, so the
// loop steps once to the second screen. connection_ is set last, when the screen is known to
// exist.
XcbConnection::XcbConnection(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) {
            xcb_disconnect(c);
        }
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = it.data->root;
}

// Counts screens until the root matches. An unknown root gives 0, the same as the first screen.
int XcbConnection::screenNumberOf(xcb_connection_t* c, xcb_window_t root) {
    int number = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root) {
            return number;
        }
        ++number;
    }
    return 0;
}

XcbConnection::~XcbConnection() {
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

// Costs a round trip the first time and comes from the cache afterwards. The server creates a name
// it does not know yet. A failure is not cached, so the next call asks again.
xcb_atom_t XcbConnection::atom(const QByteArray& name) {
    if (!connection_) {
        return XCB_ATOM_NONE;
    }
    const auto it = atoms_.constFind(name);
    if (it != atoms_.constEnd()) {
        return *it;
    }
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, name.size(), name.constData()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (value != XCB_ATOM_NONE) {
        atoms_.insert(name, value);
    }
    return value;
}

QString XcbConnection::atomName(xcb_atom_t atom) {
    if (!connection_ || atom == XCB_ATOM_NONE) {
        return {};
    }
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    if (!reply) {
        return {};
    }
    // The name in the reply has no terminating NUL, so its length is passed along.
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply),
                                             xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// Tells a missing property (none) from an empty one (an empty array). If a later read fails, what
// was collected so far is returned.
std::optional<QByteArray> XcbConnection::property(xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t* typeOut) {
    if (!connection_ || window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    QByteArray result;
    uint32_t offset = 0;
    bool found = false;
    // Lengths and offsets count 4-byte units, so one read brings up to 4 MiB. For 6 MiB the first
    // reply leaves 2 MiB in bytes_after, offset becomes 1048576, and the second read ends the
    // loop. An empty piece ends it too, since the offset would not move.
    for (;;) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 20),
            nullptr);
        if (!reply) {
            break;
        }
        if (reply->type == XCB_ATOM_NONE) {
            std::free(reply);
            break;
        }
        found = true;
        if (typeOut) {
            *typeOut = reply->type;
        }
        const int length = xcb_get_property_value_length(reply);
        result.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        const uint32_t after = reply->bytes_after;
        std::free(reply);
        if (after == 0 || length <= 0) {
            break;
        }
        offset += static_cast<uint32_t>(length) / 4;
    }
    if (!found) {
        return std::nullopt;
    }
    return result;
}

// Takes the first 4 bytes whatever the property's type; a longer list gives its first entry.
std::optional<xcb_window_t> XcbConnection::windowProperty(xcb_window_t window, const QByteArray& name) {
    const std::optional<QByteArray> value = property(window, atom(name));
    if (!value || value->size() < 4) {
        return std::nullopt;
    }
    return *reinterpret_cast<const xcb_window_t*>(value->constData());
}

std::optional<quint32> XcbConnection::cardinalProperty(xcb_window_t window, const QByteArray& name) {
    const std::optional<QByteArray> value = property(window, atom(name));
    if (!value || value->size() < 4) {
        return std::nullopt;
    }
    return *reinterpret_cast<const quint32*>(value->constData());
}

// The root has no parent, and a window that is gone gives no reply; both give XCB_WINDOW_NONE,
// which ends a climb.
xcb_window_t XcbConnection::parentOf(xcb_window_t window) {
    if (!connection_) {
        return XCB_WINDOW_NONE;
    }
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!reply) {
        return XCB_WINDOW_NONE;
    }
    const xcb_window_t parent = reply->parent;
    std::free(reply);
    return parent;
}

// The ids lie inside the reply, so they are copied before it is freed; the bottom-most window
// comes first.
QList<xcb_window_t> XcbConnection::children(xcb_window_t window) {
    QList<xcb_window_t> windows;
    if (!connection_) {
        return windows;
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            windows.append(children[i]);
        }
        std::free(tree);
    }
    return windows;
}

// The caller owns the returned event and must free it; events that `accept` turns down are freed
// and lost. Requests are flushed first, since the awaited event may depend on one still in the
// buffer.
xcb_generic_event_t* XcbConnection::waitForEvent(const std::function<bool(xcb_generic_event_t*)>& accept,
                                                 std::chrono::steady_clock::time_point deadline) {
    if (!connection_) {
        return nullptr;
    }
    xcb_flush(connection_);
    for (;;) {
        // Emptied before each poll(), because events xcb has already read no longer show on the
        // socket. This also lets a queued event be found when the deadline has passed.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if (accept(event)) {
                return event;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            return nullptr;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is cut to whole milliseconds, so 0.6 ms counts as 0 and ends the wait.
        if (left.count() <= 0) {
            return nullptr;
        }
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

QList<quint32> XcbConnection::values32(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_property_reply(c, cookie, &error);
    free(error);
    QList<quint32> values;
    // Data of another width or type would be misread as 32-bit values, so it gives an empty list,
    // as does a failed request.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            values.append(data[i]);
        }
    }
    free(reply);
    return values;
}
