#pragma once

#include <QByteArray>
#include <QLoggingCategory>

#include <chrono>

// The bound on a stop. From the moment a stop begins (SIGTERM, SIGINT or
// SIGHUP arrive, or the event loop returns), the process ends within `bound`
// whatever still runs: past it, a thread of its own writes the goodbye, unless
// it was written already, and ends the process with the stop's status. The
// goodbye is the last line of the log: every message goes through a gate that
// this thread holds while it ends the process. A log that takes no more
// writes (its reader stopped reading) does not hold the end up: the process
// then ends within two seconds more, without the goodbye.
//
// Nor does it hold up whoever logs: a message the log does not take at once
// is dropped and counted, and the next one that gets through is preceded by
// a line that says how many were dropped. PELU_LOG_AFTER_GOODBYE names a file
// that takes the messages logged after the goodbye, which the log drops: a
// stop's check that no work runs past it.
namespace StopDeadline {

// Installs the gate and starts the waiting thread; `goodbye` is the line the
// stop ends with, under `category`. Once per process, before anything else
// logs from another thread.
void prepare(const QLoggingCategory& category, const QByteArray& goodbye, std::chrono::milliseconds bound);

// Async-signal-safe: the stop has begun (the deadline starts now, unless it
// started before). Nothing happens until prepare() has run.
void beginFromSignal();

// The stop has begun, with the status the process is to end with.
void begin(int status);

// Writes the goodbye; whatever is logged after it is dropped.
void sayGoodbye();

// Writes the goodbye and ends the process now with the stop's status, without
// running anything further: no destructor, no exit handler, no other thread.
[[noreturn]] void endNow();

}  // namespace StopDeadline
