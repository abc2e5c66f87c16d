/*
 * Runs a loop on its own thread that first lets `read` take what is waiting, then sleeps in poll()
 * until the X connection or a wake pipe has something. Stopping writes one byte to that pipe and
 * joins the thread.
 */
#include "Platform/Workspace/XcbEventThread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

XcbEventThread::XcbEventThread() {
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
}

XcbEventThread::~XcbEventThread() {
    stop();
    for (int fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void XcbEventThread::start(xcb_connection_t* connection, std::function<void()> read) {
    if (!isValid() || thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this, connection, read = std::move(read)] { run(connection, read); });
}

void XcbEventThread::stop() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wakePipe_[1], &byte, 1);
        thread_.join();
    }
}

void XcbEventThread::run(xcb_connection_t* connection, const std::function<void()>& read) const {
    for (;;) {
        // Read before polling: xcb may already hold events in its own queue, and the socket does
        // not become readable for those, so poll() could sleep over them.
        read();
        if (xcb_connection_has_error(connection)) {
            return;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents) {
            return;
        }
    }
}
