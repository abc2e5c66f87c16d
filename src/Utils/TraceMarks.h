#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <atomic>

// Performance intervals and events written as timed log lines.
// Safe to use from any thread.
class TraceMarker {
public:
    // What beginInterval() hands back and endInterval() takes.
    struct IntervalState {
        quint64 id = 0;
        QByteArray name;
        QElapsedTimer timer;
    };

    explicit TraceMarker(const QLoggingCategory& category) : category_(category) {}

    // A fresh id, unique within this traceMarker.
    quint64 makeTraceId() { return nextID_.fetch_add(1, std::memory_order_relaxed); }

    IntervalState beginInterval(const char* name, quint64 id = 0);
    // Logs the interval's elapsed time.
    void endInterval(const IntervalState& state);
    void emitEvent(const char* name);

private:
    const QLoggingCategory& category_;
    std::atomic<quint64> nextID_{1};
};

// Ends its interval when it goes out of scope (on every return path).
class TraceInterval {
public:
    TraceInterval(TraceMarker& traceMarker, const char* name)
        : traceMarker_(traceMarker), state_(traceMarker.beginInterval(name)) {}
    ~TraceInterval() { traceMarker_.endInterval(state_); }
    TraceInterval(const TraceInterval&) = delete;
    TraceInterval& operator=(const TraceInterval&) = delete;

private:
    TraceMarker& traceMarker_;
    TraceMarker::IntervalState state_;
};

// The shared traceMarker of the main window's performance marks (capture
// snapshots, image decoding, page fetches, the cat animation), logging under
// the category "com.bramblewick.pelu.main-window-performance" at debug level, which is off
// unless QT_LOGGING_RULES turns it on.
namespace TraceMarks {
TraceMarker& traceMarker();
const QLoggingCategory& category();
}  // namespace TraceMarks
