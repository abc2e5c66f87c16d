#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <thread>

// A thread that waits for events on a private X connection. It calls `read`
// once at start and again whenever the connection has input; `read` takes the
// events waiting (xcb_poll_for_event). The thread ends when the connection
// fails or on stop(), which a pipe's write wakes it for.
class XcbEventThread {
public:
    XcbEventThread();
    ~XcbEventThread();
    XcbEventThread(const XcbEventThread&) = delete;
    XcbEventThread& operator=(const XcbEventThread&) = delete;

    // Whether the wake pipe could be made: without it start() does nothing.
    bool isValid() const { return wakePipe_[0] >= 0; }

    void start(xcb_connection_t* connection, std::function<void()> read);
    // Wakes the thread and waits for it to end. The owner calls it before
    // anything `read` uses goes away.
    void stop();

private:
    void run(xcb_connection_t* connection, const std::function<void()>& read) const;

    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};
