#pragma once

#include <QUrl>
#include <QUuid>

#include <deque>
#include <optional>

// One link clip waiting for, or getting, its page title, preview and favicon.
struct LinkEnrichmentInput {
    QUuid recordID;
    QUrl url;
};

// The clip store's admission of link enrichments: at most `maximumConcurrent`
// run at once, further ones wait first come, first served. Not thread-safe:
// the store touches it only on its own worker.
class LinkEnrichmentQueue {
public:
    static constexpr int defaultMaximumConcurrent = 3;

    explicit LinkEnrichmentQueue(int maximumConcurrent = defaultMaximumConcurrent)
        : m_maximum(maximumConcurrent) {}

    // The input when it may start now (its slot is taken), else none (queued).
    std::optional<LinkEnrichmentInput> enqueue(const LinkEnrichmentInput& input) {
        if (m_active >= m_maximum) {
            m_pending.push_back(input);
            return std::nullopt;
        }
        ++m_active;
        return input;
    }

    // A running enrichment ended: the oldest waiting one, which takes over the
    // slot, or none (the slot is freed).
    std::optional<LinkEnrichmentInput> finish() {
        if (!m_pending.empty()) {
            LinkEnrichmentInput next = m_pending.front();
            m_pending.pop_front();
            return next;
        }
        if (m_active > 0) {
            --m_active;
        }
        return std::nullopt;
    }

    int activeCount() const { return m_active; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    int maximumConcurrent() const { return m_maximum; }

private:
    int m_maximum;
    int m_active = 0;
    std::deque<LinkEnrichmentInput> m_pending;
};
