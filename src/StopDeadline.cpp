#include "StopDeadline.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace StopDeadline {
namespace {

// Never destroyed: the waiting thread and the gate outlive main() and every
// static of the process.
struct StopState {
    std::timed_mutex gate;  // held while a message is written
    // The process is ending: a message from now on is dropped without
    // waiting for the gate, which the ending takes next.
    std::atomic<bool> closing{false};
    QtMessageHandler previous = nullptr;
    const QLoggingCategory* category = nullptr;
    QString goodbye;
    QByteArray goodbyeLine;  // as the log writes it, for the waiting thread
    bool goodbyeSaid = false;
    std::chrono::milliseconds bound{0};
};

StopState* stopState = nullptr;
std::atomic<int> wakeFd{-1};  // the write end of the waiting thread's pipe
std::atomic<int> stopStatus{0};

void throughTheGate(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (stopState->closing.load()) return;
    std::lock_guard lock(stopState->gate);
    if (!stopState->goodbyeSaid) stopState->previous(type, context, message);
}

// With the gate held.
void writeGoodbyeLocked() {
    if (stopState->goodbyeSaid) return;
    stopState->goodbyeSaid = true;
    if (!stopState->category->isInfoEnabled()) return;
    const QMessageLogContext context(nullptr, 0, nullptr, stopState->category->categoryName());
    stopState->previous(QtInfoMsg, context, stopState->goodbye);
}

// Straight to the kernel: _exit() may still run a sanitizer's checks of the
// threads that were left running, which is what ending here means to do.
// Nothing waits on the standard error stream's lock either (unbuffered, so
// there is nothing to flush), which a thread stuck in its write holds.
[[noreturn]] void endProcess() {
    for (;;) ::syscall(SYS_exit_group, stopStatus.load());
}

std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }

// How long the waiting thread gives the log at the deadline: a message still
// being written, then the goodbye. A write that takes longer does not end
// (whoever reads the log stopped reading, a terminal paused by Ctrl+S).
constexpr std::chrono::seconds kLastWrite{2};

// The goodbye, unless the log takes no more within `deadline`.
void writeGoodbyeLine(std::chrono::steady_clock::time_point deadline) {
    const char* line = stopState->goodbyeLine.constData();
    qsizetype left = stopState->goodbyeLine.size();
    while (left > 0) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
        pollfd out{STDERR_FILENO, POLLOUT, 0};
        if (wait.count() <= 0 || ::poll(&out, 1, int(wait.count())) <= 0 || !(out.revents & POLLOUT)) return;
        const ssize_t written = ::write(STDERR_FILENO, line, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        line += written;
        left -= written;
    }
}

void waitForTheStop(int readFd) {
    char bytes[16];
    // Until the stop begins.
    for (;;) {
        const ssize_t got = ::read(readFd, bytes, sizeof bytes);
        if (got > 0) break;
        if (got < 0 && errno == EINTR) continue;
        return;  // the pipe is gone: there is nothing to wait for
    }
    const auto deadline = now() + stopState->bound;
    // Until the deadline; later wake-ups change nothing.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
        if (left.count() <= 0) break;
        pollfd wake{readFd, POLLIN, 0};
        if (::poll(&wake, 1, int(std::min<long long>(left.count(), 60'000))) > 0) {
            [[maybe_unused]] const ssize_t drained = ::read(readFd, bytes, sizeof bytes);
        }
    }
    // Held from here on: nothing is written after the goodbye. A message
    // whose write does not end holds the gate, and the goodbye would not get
    // through either: the process ends without it.
    stopState->closing = true;
    const auto lastWrite = now() + kLastWrite;
    if (!stopState->gate.try_lock_until(lastWrite)) endProcess();
    if (!stopState->goodbyeSaid) {
        stopState->goodbyeSaid = true;
        writeGoodbyeLine(lastWrite);
    }
    endProcess();
}

}  // namespace

void prepare(const QLoggingCategory& category, const QByteArray& goodbye, std::chrono::milliseconds bound) {
    if (stopState) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // The waiting thread blocks on its end; only the signal's end stays non-blocking.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
    stopState = new StopState;
    stopState->category = &category;
    stopState->goodbye = QString::fromUtf8(goodbye);
    stopState->bound = bound;
    if (category.isInfoEnabled()) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.categoryName());
        stopState->goodbyeLine = qFormatLogMessage(QtInfoMsg, context, stopState->goodbye).toUtf8() + '\n';
    }
    stopState->previous = qInstallMessageHandler(throughTheGate);
    std::thread(waitForTheStop, fds[0]).detach();
    wakeFd.store(fds[1]);
}

void beginFromSignal() {
    const int fd = wakeFd.load();
    if (fd < 0) return;
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = savedErrno;
}

void begin(int status) {
    stopStatus.store(status);
    beginFromSignal();
}

void sayGoodbye() {
    if (!stopState) return;
    std::lock_guard lock(stopState->gate);
    writeGoodbyeLocked();
}

void endNow() {
    if (stopState) {
        stopState->closing = true;
        stopState->gate.lock();  // held: nothing is written after the goodbye
        writeGoodbyeLocked();
    }
    endProcess();
}

}  // namespace StopDeadline
