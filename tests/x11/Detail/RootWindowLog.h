/*
 * Records changes to two root window properties for tests to query afterwards. The constructor
 * subscribes to property changes and then starts a thread, which fetches the new value after a
 * matching notification and appends it to one of two lists. The test's thread reads copies of
 * those lists under the mutex that the recording thread takes to append. The destructor stops the
 * thread before closing the connection it uses.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>

namespace detailtest {

// Every value the root window's _NET_ACTIVE_WINDOW and
// _NET_CLIENT_LIST_STACKING take while it lives, read as each change is
// announced, on a connection and a thread of its own: a window that was
// active or raised only for a moment is seen too.
class RootWindowLog {
public:
    RootWindowLog() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        active_ = atom("_NET_ACTIVE_WINDOW");
        stacking_ = atom("_NET_CLIENT_LIST_STACKING");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // xcb only queues this request. Waiting for the reply to a later one flushes it and proves
        // the server has handled it, since requests on a connection are processed in order.
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        // Changes from here on are announced to it.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        thread_ = std::thread([this] { run(); });
    }
    ~RootWindowLog() {
        // The thread sees the flag after at most one 20 ms poll once its pending events are
        // handled. It must be joined before the disconnect, because it still uses c_.
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }
    RootWindowLog(const RootWindowLog&) = delete;
    RootWindowLog& operator=(const RootWindowLog&) = delete;

    QList<xcb_window_t> activeWindows() const {
        QMutexLocker lock(&mutex_);
        return activeWindows_;
    }
    // Each stacking order, bottom-most first.
    QList<QList<xcb_window_t>> stackings() const {
        QMutexLocker lock(&mutex_);
        return stackings_;
    }
    // Whether `upper` was ever stacked above `lower`.
    bool wasEverAbove(xcb_window_t upper, xcb_window_t lower) const {
        for (const QList<xcb_window_t>& order : stackings()) {
            const qsizetype upperAt = order.indexOf(upper);
            // indexOf gives -1 for a window not in the list, so an order holding upper but not
            // lower counts as above: 0 > -1. With order {7, 9}, 9 is above 7 because 1 > 0.
            if (upperAt >= 0 && upperAt > order.indexOf(lower)) {
                return true;
            }
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    QList<xcb_window_t> windows(xcb_atom_t property) {
        // The length is in 32-bit units, so at most 4096 window ids are read.
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        QList<xcb_window_t> values;
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            // The value length is in bytes and an id takes four, so 12 bytes give three windows.
            values = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    void run() {
        pollfd descriptor{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (!stop_ && !xcb_connection_has_error(c_)) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                // The top bit marks events sent by another client; masking it leaves the event
                // type.
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (change->atom == active_) {
                        // Fetched before locking, so readers don't wait for the server's reply.
                        const QList<xcb_window_t> value = windows(active_);
                        QMutexLocker lock(&mutex_);
                        // An empty or unreadable property is recorded as XCB_WINDOW_NONE.
                        activeWindows_.append(value.value(0, XCB_WINDOW_NONE));
                    } else if (change->atom == stacking_) {
                        const QList<xcb_window_t> value = windows(stacking_);
                        QMutexLocker lock(&mutex_);
                        stackings_.append(value);
                    }
                }
                std::free(event);
            }
            poll(&descriptor, 1, 20);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t active_ = XCB_ATOM_NONE;
    xcb_atom_t stacking_ = XCB_ATOM_NONE;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QList<xcb_window_t> activeWindows_;
    QList<QList<xcb_window_t>> stackings_;
    std::thread thread_;
};

}  // namespace detailtest
