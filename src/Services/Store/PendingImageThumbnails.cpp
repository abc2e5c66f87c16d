/*
 * Counts the held marks per clip id in one process-wide table behind a mutex, so threads can mark
 * and ask at the same time.
 */
#include "Services/Store/PendingImageThumbnails.h"

#include <QHash>

#include <mutex>

namespace {

struct Marks {
    std::mutex mutex;
    QHash<QUuid, int> counts;
};

Marks& marks() {
    static Marks shared;
    return shared;
}

}  // namespace

PendingImageThumbnails::Mark::Mark(const QUuid& id) : m_id(id) {
    std::lock_guard lock(marks().mutex);
    ++marks().counts[m_id];
}

PendingImageThumbnails::Mark::~Mark() { release(); }

void PendingImageThumbnails::Mark::release() {
    if (!m_held) return;
    m_held = false;
    std::lock_guard lock(marks().mutex);
    const auto found = marks().counts.find(m_id);
    // Two marks of one clip count 2, then 1, then the entry goes, so contains() needs only the
    // key.
    if (found != marks().counts.end() && --found.value() <= 0) marks().counts.erase(found);
}

bool PendingImageThumbnails::contains(const QUuid& id) {
    std::lock_guard lock(marks().mutex);
    return marks().counts.contains(id);
}
