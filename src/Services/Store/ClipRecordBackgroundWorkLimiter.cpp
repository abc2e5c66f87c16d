/*
 * Passes permits straight from a releasing thread to the oldest queued ticket, so late callers
 * cannot overtake.
 */
#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"

// Zero or a negative count becomes 1; otherwise the first acquire() would wait with no holder to
// release.
ClipRecordBackgroundWorkLimiter::ClipRecordBackgroundWorkLimiter(int permits)
    : m_available(permits > 0 ? permits : 1) {}

void ClipRecordBackgroundWorkLimiter::acquire() {
    std::unique_lock lock(m_mutex);
    if (m_available > 0) {
        --m_available;
        return;
    }
    const std::uint64_t ticket = m_nextTicket++;
    m_waiters.push_back(ticket);
    m_granted.wait(lock, [&] { return m_handedOver.count(ticket) > 0; });
    m_handedOver.erase(ticket);
}

void ClipRecordBackgroundWorkLimiter::release() {
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_available;
            return;
        }
        // m_available stays 0 here: the permit changes owner without becoming free.
        m_handedOver.insert(m_waiters.front());
        m_waiters.pop_front();
    }
    // Wakes all, as notify_one might pick a thread whose ticket was not handed over.
    m_granted.notify_all();
}

int ClipRecordBackgroundWorkLimiter::availablePermits() const {
    std::lock_guard lock(m_mutex);
    return m_available;
}

int ClipRecordBackgroundWorkLimiter::waiterCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_waiters.size());
}
