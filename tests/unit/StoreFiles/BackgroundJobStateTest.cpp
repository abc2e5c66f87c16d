#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreWorker.h"
#include "support/TestEnvironment.h"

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

// Work passed on without a pause between a store's worker and jobs, as a
// copied file's clip goes to the store and its measuring from there to a job
// of its own: something runs at every moment, so however the checks fall
// between the hand-overs, the stop's check never sees it all ended.
TEST(ClipRecordBackgroundJobsTest, WorkPassedBetweenAStoreAndJobsNeverLooksEnded) {
    struct Relay {
        StoreWorker* worker = nullptr;
        std::atomic<bool> going{true};
        std::atomic<int> passes{0};
        void toStore() {
            if (!going) return;
            ++passes;
            worker->submit<void>([this] { toJob(); });
        }
        void toJob() {
            ClipRecordBackgroundJobs::run(QStringLiteral("relay"), [this] { toStore(); });
        }
    };
    StoreWorker worker(ModelContainer::inMemory(), "pelu-test");
    Relay relay;
    relay.worker = &worker;
    relay.toStore();
    int seenEnded = 0;
    while (relay.passes < 3000) {
        if (ClipRecordBackgroundJobs::allEndedWithStoreWork()) ++seenEnded;
    }
    relay.going = false;
    EXPECT_EQ(seenEnded, 0);
    // The relay ends with its last pass: then it all has ended.
    EXPECT_TRUE(pelutest::waitUntil([] { return ClipRecordBackgroundJobs::allEndedWithStoreWork(); },
                                    std::chrono::seconds(60)));
}

}  // namespace
