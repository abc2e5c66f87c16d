/*
 * Aborts the process when a test outruns the bound. The start and end events of gtest set the
 * running test's name and deadline under the mutex and wake a separate thread that waits on them;
 * an empty name means that no test runs.
 */
#include "support/TestWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace pelutest {

// The thread uses the other members at once, so thread_ must stay the last one declared: members
// are built in that order.
TestWatchdog::TestWatchdog(std::chrono::seconds bound) : bound_(bound), thread_([this] { watch(); }) {}

TestWatchdog::~TestWatchdog() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TestWatchdog::installFromEnvironment() {
    const char* value = std::getenv("PELU_TEST_TIMEOUT");
    // Text that is not a number gives 0, which installs no watchdog, as an unset variable does.
    const long seconds = value ? std::strtol(value, nullptr, 10) : 0;
    if (seconds > 0) {
        // gtest owns its listeners and deletes them as the program ends.
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(std::chrono::seconds(seconds)));
    }
}

void TestWatchdog::OnTestStart(const ::testing::TestInfo& test) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ = std::string(test.test_suite_name()) + "." + test.name();
        deadline_ = std::chrono::steady_clock::now() + bound_;
    }
    changed_.notify_all();
}

void TestWatchdog::OnTestEnd(const ::testing::TestInfo&) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_.clear();
    }
    changed_.notify_all();
}

void TestWatchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ending_) {
        // A timeout alone proves nothing: before the thread has the mutex back, the test may have
        // ended or the next one may have set a later deadline. Hence the name and the clock are
        // checked again.
        if (running_.empty()) {
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && !running_.empty()
                   && std::chrono::steady_clock::now() >= deadline_) {
            std::fprintf(stderr, "[  TIMEOUT ] %s ran past %lld s\n", running_.c_str(),
                         static_cast<long long>(bound_.count()));
            std::fflush(stderr);
            std::abort();  // the test folders and the programs started go as on any abort
        }
    }
}

}  // namespace pelutest
