// The bound on a stop, in a child process of its own: whatever still runs and
// logs, the process ends with the stop's status once the bound has passed,
// and the goodbye is its last line, written once.
#include "StopDeadline.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcStopTest, "com.bramblewick.pelu.stop-test")

struct Ending {
    int status = -1;  // -1: ended by a signal
    QByteArray log;
};

// Runs `body` in a child process whose standard error is collected, and
// waits for it to end. Unless `logRead`, nothing is read of its standard
// error until it has ended (or a minute has passed: then it is killed).
Ending inChild(const std::function<void()>& body, bool logRead = true) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        body();
        ::_exit(99);  // the body is to end only through the deadline
    }
    ::close(pipeFds[1]);
    Ending ending;
    int status = 0;
    if (!logRead) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(child, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) ending.log.append(buffer, got);
    }
    ::close(pipeFds[0]);
    if (logRead) ::waitpid(child, &status, 0);
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ending;
}

// Another thread that logs without pause, as work that did not end would;
// returns once it has been heard.
void keepLogging() {
    static std::atomic<bool> heard{false};
    std::thread([] {
        for (int line = 0;; ++line) {
            qCInfo(lcStopTest) << "still working" << line;
            heard = true;
        }
    }).detach();
    while (!heard) std::this_thread::yield();
}

[[noreturn]] void hang() {
    for (;;) ::pause();
}

QByteArray lastLine(const QByteArray& log) {
    const QList<QByteArray> lines = log.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

}  // namespace

TEST(StopDeadline, TheProcessEndsWithItsGoodbyeWhateverStillRuns) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        int expectedStatus;
        std::function<void()> stop;
    } cases[] = {
        {"the bound passes while the stop is held up", 0,
         [] {
             StopDeadline::begin(0);
             hang();
         }},
        {"a stop begun by a signal, the event loop never told", 0,
         [] {
             StopDeadline::beginFromSignal();
             hang();
         }},
        {"ended at once with the stop's status", 3,
         [] {
             StopDeadline::begin(3);
             StopDeadline::endNow();
         }},
        {"said goodbye, then held up in the process's end", 4,
         [] {
             StopDeadline::begin(4);
             StopDeadline::sayGoodbye();
             hang();
         }},
    };
    for (const auto& stopCase : cases) {
        SCOPED_TRACE(stopCase.name);
        const Ending ending = inChild([&] {
            StopDeadline::prepare(lcStopTest(), "👋 Pelu stopped", 300ms);
            keepLogging();
            stopCase.stop();
        });
        EXPECT_EQ(ending.status, stopCase.expectedStatus) << ending.log.right(2000).constData();
        EXPECT_TRUE(ending.log.contains("still working")) << ending.log.right(2000).constData();
        EXPECT_EQ(lastLine(ending.log), "com.bramblewick.pelu.stop-test: 👋 Pelu stopped")
            << ending.log.right(2000).constData();
        EXPECT_EQ(ending.log.count("👋 Pelu stopped"), 1);
    }
}

// Whoever reads the log stopped reading (a terminal paused by Ctrl+S, a pipe
// no one drains): the thread that logs is stuck in its write, holding the
// gate, and no goodbye can get through. The process still ends, with the
// stop's status, shortly after the bound.
TEST(StopDeadline, ALogNoOneReadsDoesNotHoldTheEndUp) {
    using namespace std::chrono_literals;
    const Ending ending = inChild(
        [] {
            StopDeadline::prepare(lcStopTest(), "👋 Pelu stopped", 300ms);
            keepLogging();
            StopDeadline::begin(5);
            hang();
        },
        false);
    EXPECT_EQ(ending.status, 5) << "ended by a signal: it was still running after a minute";
    EXPECT_TRUE(ending.log.contains("still working"));
}

// Whoever read the log has gone (standard error into `| head`, whose reader
// ended): the log is gone, and neither the lines nor the goodbye nor the
// count of dropped lines are written to it, so no write gets the SIGPIPE
// that would end the process (here at its default), and no write waits for
// it. Each way a stop ends comes to the stop's status.
TEST(StopDeadline, ALogWhoseReaderHasGoneTakesNoWrite) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        int expectedStatus;
        std::function<void()> stop;
    } cases[] = {
        {"said goodbye, then ended at once", 6,
         [] {
             StopDeadline::begin(6);
             StopDeadline::sayGoodbye();
             StopDeadline::endNow();
         }},
        {"ended at once", 7,
         [] {
             StopDeadline::begin(7);
             StopDeadline::endNow();
         }},
        {"the bound passes", 8,
         [] {
             StopDeadline::begin(8);
             hang();
         }},
    };
    for (const auto& stopCase : cases) {
        SCOPED_TRACE(stopCase.name);
        const Ending ending = inChild([&] {
            int noReader[2];
            if (::pipe(noReader) != 0) ::_exit(98);
            ::dup2(noReader[1], STDERR_FILENO);
            ::close(noReader[0]);
            ::close(noReader[1]);
            ::signal(SIGPIPE, SIG_DFL);
            StopDeadline::prepare(lcStopTest(), "👋 Pelu stopped", 300ms);
            qCInfo(lcStopTest) << "a line no one reads";
            stopCase.stop();
        });
        EXPECT_EQ(ending.status, stopCase.expectedStatus) << "-1: ended by a signal";
    }
}
