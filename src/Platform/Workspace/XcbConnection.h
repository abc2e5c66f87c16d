#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>

// One private connection to the X server named by $DISPLAY (or another named
// display), with interned
// atoms cached and a few property helpers. The connection is not shared with
// Qt's, so it can be used from any thread; callers serialise their use of one
// connection themselves (lock()).
class XcbConnection {
public:
    explicit XcbConnection(const QByteArray& display = {});
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool isValid() const { return connection_ != nullptr; }
    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    QMutex& lock() { return mutex_; }

    xcb_atom_t atom(const QByteArray& name);
    QString atomName(xcb_atom_t atom);

    // Reads a whole property (any type); none when it is absent.
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t* typeOut = nullptr);
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, const QByteArray& name);
    std::optional<quint32> cardinalProperty(xcb_window_t window, const QByteArray& name);
    xcb_window_t parentOf(xcb_window_t window);
    // The window's children, bottom-most first; none when the query fails.
    QList<xcb_window_t> children(xcb_window_t window);

    // The 32-bit values of a property of `type` asked for on any connection;
    // empty when it is not set. An error (a window gone meanwhile) answers
    // nothing, and goes nowhere else.
    static QList<quint32> values32(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type);

    // The number of the screen whose root window is `root` (the N of the
    // _S<N> selections); 0 when no screen has that root.
    static int screenNumberOf(xcb_connection_t* c, xcb_window_t root);

    // Waits for the next event for which `accept` returns true, up to the
    // deadline; other events are dropped.
    xcb_generic_event_t* waitForEvent(const std::function<bool(xcb_generic_event_t*)>& accept,
                                      std::chrono::steady_clock::time_point deadline);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    QHash<QByteArray, xcb_atom_t> atoms_;
    QMutex mutex_;
};
