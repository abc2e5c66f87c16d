#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_set>

// A counting limiter for the clip store's background file work (measuring
// files and folders, extracting video covers): at most `permits` holders at
// once; callers that find no free permit wait and are served first come,
// first served. acquire() blocks its thread and is meant for job threads,
// never for the GUI thread or the store's worker.
class ClipRecordBackgroundWorkLimiter {
public:
    static constexpr int defaultPermits = 4;

    explicit ClipRecordBackgroundWorkLimiter(int permits = defaultPermits);
    ClipRecordBackgroundWorkLimiter(const ClipRecordBackgroundWorkLimiter&) = delete;
    ClipRecordBackgroundWorkLimiter& operator=(const ClipRecordBackgroundWorkLimiter&) = delete;

    // Returns when the caller holds a permit.
    void acquire();
    // Hands the permit to the oldest waiter, or frees it.
    void release();

    // A permit held for the life of the object.
    class Permit {
    public:
        explicit Permit(ClipRecordBackgroundWorkLimiter& limiter) : m_limiter(limiter) {
            m_limiter.acquire();
        }
        ~Permit() { m_limiter.release(); }
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;

    private:
        ClipRecordBackgroundWorkLimiter& m_limiter;
    };

    int availablePermits() const;
    int waiterCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_granted;
    int m_available;
    std::uint64_t m_nextTicket = 0;
    std::deque<std::uint64_t> m_waiters;           // oldest first
    std::unordered_set<std::uint64_t> m_handedOver;  // waiters whose permit arrived
};
