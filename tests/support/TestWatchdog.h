#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pelutest {

// Ends the process, naming the test, when one test runs past its bound: a
// test process that runs a whole suite has a bound for all of them, which
// would let one test that hangs hold the run that much longer.
class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit TestWatchdog(std::chrono::seconds bound);
    ~TestWatchdog() override;

    // Adds a watchdog to gtest's listeners when PELU_TEST_TIMEOUT holds a
    // bound in seconds (ctest sets it); none otherwise.
    static void installFromEnvironment();

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void watch();

    const std::chrono::seconds bound_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string running_;
    std::chrono::steady_clock::time_point deadline_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace pelutest
