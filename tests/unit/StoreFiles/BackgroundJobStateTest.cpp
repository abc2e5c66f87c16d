#include "Services/Store/ClipRecordBackgroundJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Held by a job; records, as it goes, whether the job still counted as
// running.
class StateWitness {
public:
    static constexpr int notGone = 0, goneWhileRunning = 1, goneAfterEnd = 2;

    explicit StateWitness(std::shared_ptr<std::atomic<int>> seen) : m_seen(std::move(seen)) {}
    ~StateWitness() {
        const bool counted = ClipRecordBackgroundJobs::running().contains(QStringLiteral("state witness"));
        m_seen->store(counted ? goneWhileRunning : goneAfterEnd);
    }
    StateWitness(const StateWitness&) = delete;
    StateWitness& operator=(const StateWitness&) = delete;

private:
    std::shared_ptr<std::atomic<int>> m_seen;
};

// A stop waits for every job, then tears down what the jobs' state refers
// to (a clip's mark, the store a promise's receiver reads): once the wait
// returns, no job's state may still be going.
TEST(ClipRecordBackgroundJobsTest, AJobsStateGoesBeforeTheJobCountsAsEnded) {
    auto seen = std::make_shared<std::atomic<int>>(StateWitness::notGone);
    ClipRecordBackgroundJobs::run(QStringLiteral("state witness"),
                                  [witness = std::make_shared<StateWitness>(seen)] {});
    ASSERT_TRUE(ClipRecordBackgroundJobs::waitForAll(std::chrono::seconds(30)));
    EXPECT_EQ(seen->load(), StateWitness::goneWhileRunning);
}

}  // namespace
