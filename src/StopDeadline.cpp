#include "StopDeadline.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <climits>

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
    const QLoggingCategory* category = nullptr;
    QString goodbye;
    QByteArray goodbyeLine;  // as the log writes it, for the waiting thread
    std::atomic<bool> goodbyeSaid{false};
    std::chrono::milliseconds bound{0};
    // With the gate held: the lines the log took no more of, not told yet,
    // and whether the last line written was cut short.
    qint64 dropped = 0;
    bool lineCut = false;
    // Where the lines logged after the goodbye go, for whoever checks that a
    // stop leaves no work running past it (PELU_LOG_AFTER_GOODBYE): none
    // unless asked for.
    int afterGoodbyeFd = -1;
};

StopState* stopState = nullptr;
std::atomic<int> wakeFd{-1};  // the write end of the waiting thread's pipe
std::atomic<int> stopStatus{0};

QByteArray formatted(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = qFormatLogMessage(type, context, message);
    return line.isNull() ? QByteArray() : line.toUtf8() + '\n';
}

// With the gate held: the line that says how many lines were dropped.
QByteArray droppedNote() {
    const QMessageLogContext context(nullptr, 0, nullptr, stopState->category->categoryName());
    return formatted(QtWarningMsg, context,
                     QStringLiteral("⚠️ %1 log lines were dropped: the log took no more at the time")
                         .arg(stopState->dropped));
}

enum class Written { all, none, part };

// Whether the log is gone: the pipe or socket it goes to has no reader any
// more (its reader ended, as `| head` does), or the terminal has hung up.
// Nothing more is written to it, nor waited for: it takes nothing again.
std::atomic<bool> logGone{false};

// Whether poll()'s answer, or a write's error, says the log is gone: a pipe
// without a reader answers POLLERR besides POLLOUT, and a write to it fails
// with EPIPE.
bool pollSaysTheLogIsGone(short revents) {
    if (!(revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    logGone = true;
    return true;
}
bool writeSaysTheLogIsGone(ssize_t written, int error) {
    if (written >= 0 || (error != EPIPE && error != EIO && error != EBADF)) return false;
    logGone = true;
    return true;
}

// Writes `bytes` to the log as far as it takes them without waiting: a
// reader that stopped reading (standard error on a pipe no one drains, a
// terminal paused by Ctrl+S) holds up no one. A pipe that has room takes up
// to PIPE_BUF bytes in one write without blocking, so longer lines go in
// pieces of that size.
Written writeWithoutWaiting(const char* bytes, qsizetype size) {
    qsizetype done = 0;
    while (done < size && !logGone) {
        pollfd out{STDERR_FILENO, POLLOUT, 0};
        const int ready = ::poll(&out, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || pollSaysTheLogIsGone(out.revents) || !(out.revents & POLLOUT)) break;
        const ssize_t written = ::write(STDERR_FILENO, bytes + done, size_t(std::min<qsizetype>(size - done, PIPE_BUF)));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            writeSaysTheLogIsGone(written, errno);
            break;
        }
        done += written;
    }
    return done == size ? Written::all : done == 0 ? Written::none : Written::part;
}

// With the gate held. A line the log takes no more of now is dropped and
// counted; the next line that gets through is preceded by one that says how
// many were dropped.
void writeOrDropLocked(const QByteArray& line) {
    if (line.isEmpty()) return;
    if (stopState->lineCut) {
        if (writeWithoutWaiting("\n", 1) != Written::all) {
            ++stopState->dropped;
            return;
        }
        stopState->lineCut = false;
    }
    if (stopState->dropped > 0) {
        const QByteArray note = droppedNote();
        switch (writeWithoutWaiting(note.constData(), note.size())) {
        case Written::all: stopState->dropped = 0; break;
        case Written::part: stopState->lineCut = true; [[fallthrough]];
        case Written::none: ++stopState->dropped; return;
        }
    }
    switch (writeWithoutWaiting(line.constData(), line.size())) {
    case Written::all: break;
    case Written::part: stopState->lineCut = true; [[fallthrough]];
    case Written::none: ++stopState->dropped; break;
    }
}

void keepAfterGoodbye(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (stopState->afterGoodbyeFd < 0) return;
    const QByteArray line = formatted(type, context, message);
    [[maybe_unused]] const ssize_t written = ::write(stopState->afterGoodbyeFd, line.constData(), size_t(line.size()));
}

void throughTheGate(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (stopState->closing.load()) {
        if (stopState->goodbyeSaid.load()) keepAfterGoodbye(type, context, message);
        return;
    }
    std::lock_guard lock(stopState->gate);
    if (stopState->goodbyeSaid.load()) {
        keepAfterGoodbye(type, context, message);
        return;
    }
    writeOrDropLocked(formatted(type, context, message));
}

// Straight to the kernel: _exit() may still run a sanitizer's checks of the
// threads that were left running, which is what ending here means to do.
// Nothing waits on the standard error stream's lock either (unbuffered, so
// there is nothing to flush), which a thread stuck in its write holds.
[[noreturn]] void endProcess() {
    for (;;) ::syscall(SYS_exit_group, stopStatus.load());
}

std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }

// How long a stop gives the log for its goodbye (and the waiting thread, at
// the deadline, the gate: a message is written, or dropped, without waiting).
// A write that takes longer does not end (whoever reads the log stopped
// reading, a terminal paused by Ctrl+S).
constexpr std::chrono::seconds kLastWrite{2};

// Writes `bytes` unless the log takes no more within `deadline`, or is gone;
// true once all of them went.
bool writeWaiting(const char* bytes, qsizetype left, std::chrono::steady_clock::time_point deadline) {
    while (left > 0) {
        if (logGone) return false;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
        pollfd out{STDERR_FILENO, POLLOUT, 0};
        if (wait.count() <= 0) return false;
        const int ready = ::poll(&out, 1, int(wait.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || pollSaysTheLogIsGone(out.revents) || !(out.revents & POLLOUT)) return false;
        const ssize_t written = ::write(STDERR_FILENO, bytes, size_t(std::min<qsizetype>(left, PIPE_BUF)));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            writeSaysTheLogIsGone(written, errno);
            return false;
        }
        bytes += written;
        left -= written;
    }
    return true;
}

// With the gate held: the goodbye, unless the log takes no more within
// `deadline`; before it, how many lines were dropped, when `tellDropped`.
void writeGoodbyeLocked(std::chrono::steady_clock::time_point deadline, bool tellDropped) {
    if (stopState->goodbyeSaid.exchange(true)) return;
    if (stopState->goodbyeLine.isEmpty()) return;
    if (stopState->lineCut && !writeWaiting("\n", 1, deadline)) return;
    if (tellDropped && stopState->dropped > 0) {
        const QByteArray note = droppedNote();
        if (!writeWaiting(note.constData(), note.size(), deadline)) return;
    }
    writeWaiting(stopState->goodbyeLine.constData(), stopState->goodbyeLine.size(), deadline);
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
    // Asked again and again rather than waited for with a time limit: that
    // wait goes through a call ThreadSanitizer does not see, which would take
    // every later write of the gate's holder for a race.
    while (!stopState->gate.try_lock()) {
        if (now() >= lastWrite) endProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writeGoodbyeLocked(lastWrite, false);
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
    if (const QByteArray path = qgetenv("PELU_LOG_AFTER_GOODBYE"); !path.isEmpty()) {
        stopState->afterGoodbyeFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    qInstallMessageHandler(throughTheGate);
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
    writeGoodbyeLocked(now() + kLastWrite, true);
}

void endNow() {
    if (stopState) {
        stopState->closing = true;
        // Held: nothing is written after the goodbye. No write holds it
        // for long: a line the log does not take at once is dropped.
        stopState->gate.lock();
        writeGoodbyeLocked(now() + kLastWrite, true);
    }
    endProcess();
}

}  // namespace StopDeadline
