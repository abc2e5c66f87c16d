/*
 * Exercises the two gates that background work passes: a limiter that blocks threads until a
 * permit is free, and a queue that never blocks but tells its caller which job to start. Both must
 * keep to their limit and serve whoever waits in order of arrival. The limiter tests use real
 * threads and poll its counters to know when a thread has queued; the queue test runs on one
 * thread.
 */
#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"
#include "Services/Enrichment/LinkEnrichmentQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool eventually(const std::function<bool()>& condition) {
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // true without any sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // catches a hang only
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ClipRecordBackgroundWorkLimiterTest, WaitersAreServedInTheOrderTheyAsked) {
    ClipRecordBackgroundWorkLimiter limiter(4);
    for (int i = 0; i < 4; ++i) {
        limiter.acquire();
    }
    EXPECT_EQ(limiter.availablePermits(), 0);

    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; ++i) {
        waiters.emplace_back([&, i] {
            // Declared before the lock, so it is destroyed after it: a waiter has written its
            // number before its permit goes to the next.
            ClipRecordBackgroundWorkLimiter::Permit permit(limiter);
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
        // Each waiter is queued before the next one asks.
        ASSERT_TRUE(eventually([&] { return limiter.waiterCount() == i + 1; }));
    }
    // One permit only, passed from waiter to waiter. With several free at once, two waiters could
    // race for the mutex and the recorded order would prove nothing.
    limiter.release();
    ASSERT_TRUE(eventually([&] { return limiter.waiterCount() == 0; }));
    // The queue is empty by now, so the other three permits can no longer disturb the order. With
    // the one released above they make up the four taken at the start.
    for (int i = 0; i < 3; ++i) {
        limiter.release();
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(limiter.availablePermits(), 4);
}

TEST(ClipRecordBackgroundWorkLimiterTest, NeverMoreHoldersThanPermits) {
    ClipRecordBackgroundWorkLimiter limiter(4);
    std::atomic<int> holders{0};
    std::atomic<int> mostHolders{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 24; ++i) {
        workers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                ClipRecordBackgroundWorkLimiter::Permit permit(limiter);
                const int now = ++holders;
                int seen = mostHolders.load();
                // Raises the maximum without a lock. A failed exchange reloads seen: with now at 3
                // and another thread having just stored 4, the loop ends and 4 stays.
                while (now > seen && !mostHolders.compare_exchange_weak(seen, now)) {
                }
                // Holding the permit for a moment makes the workers overlap; the check that all
                // four permits were in use at once needs that.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // Counted down while the permit is still held, so the count never includes a
                // thread that has given its permit back.
                --holders;
            }
        });
    }
    for (auto& t : workers) {
        t.join();
    }
    EXPECT_LE(mostHolders.load(), 4);
    EXPECT_EQ(mostHolders.load(), 4);
    EXPECT_EQ(limiter.availablePermits(), 4);
    EXPECT_EQ(limiter.waiterCount(), 0);
}

TEST(LinkEnrichmentQueueTest, ThreeRunAndTheRestWaitInOrder) {
    LinkEnrichmentQueue queue;
    std::vector<LinkEnrichmentInput> inputs;
    for (int i = 0; i < 5; ++i) {
        inputs.push_back({QUuid::createUuid(), QUrl(QStringLiteral("https://example.com/%1").arg(i))});
    }
    for (int i = 0; i < 3; ++i) {
        const auto started = queue.enqueue(inputs[i]);
        ASSERT_TRUE(started);
        EXPECT_EQ(started->recordID, inputs[i].recordID);
    }
    // An empty answer means the job was put in the queue and the caller must not start it.
    EXPECT_FALSE(queue.enqueue(inputs[3]));
    EXPECT_FALSE(queue.enqueue(inputs[4]));
    EXPECT_EQ(queue.activeCount(), 3);
    EXPECT_EQ(queue.pendingCount(), 2);

    // Each finished job hands its slot to the oldest waiting one.
    auto next = queue.finish();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->recordID, inputs[3].recordID);
    next = queue.finish();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->recordID, inputs[4].recordID);
    EXPECT_EQ(queue.activeCount(), 3);
    // Nothing waits any more, so each finish frees a slot: 3, 2, 1, 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(queue.finish());
    }
    EXPECT_EQ(queue.activeCount(), 0);
    EXPECT_FALSE(queue.finish());  // never below zero
    EXPECT_EQ(queue.activeCount(), 0);
}

}  // namespace
