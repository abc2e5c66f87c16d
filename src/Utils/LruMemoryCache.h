#pragma once

#include <QHash>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

// A thread-safe in-memory cache with a count limit and a total cost limit.
// The least recently used entries leave first when either limit is passed.
// An entry whose own cost is above the cost limit is not kept at all (and
// replaces nothing): the caller still owns the value it passed in, so no
// entry ever refers to a value that the cache has already dropped.
template <typename Key, typename Value>
class LruMemoryCache {
public:
    LruMemoryCache(qsizetype countLimit, qint64 totalCostLimit)
        : m_countLimit(countLimit), m_totalCostLimit(totalCostLimit) {}

    LruMemoryCache(const LruMemoryCache&) = delete;
    LruMemoryCache& operator=(const LruMemoryCache&) = delete;

    // The cached value, marked as most recently used; nothing on a miss.
    std::optional<Value> object(const Key& key) {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.constFind(key);
        if (found == m_index.cend()) {
            return std::nullopt;
        }
        m_order.splice(m_order.begin(), m_order, found.value());
        return found.value()->value;
    }

    bool contains(const Key& key) const {
        std::lock_guard lock(m_mutex);
        return m_index.contains(key);
    }

    // Stores the value under the key, replacing an older entry. A cost below
    // 0 counts as 0.
    void insert(const Key& key, Value value, qint64 cost = 0) {
        cost = std::max<qint64>(cost, 0);
        std::lock_guard lock(m_mutex);
        removeLocked(key);
        if (m_totalCostLimit > 0 && cost > m_totalCostLimit) {
            return;
        }
        m_order.push_front(Entry{key, std::move(value), cost});
        m_index.insert(key, m_order.begin());
        m_totalCost += cost;
        trimLocked();
    }

    void remove(const Key& key) {
        std::lock_guard lock(m_mutex);
        removeLocked(key);
    }

    void removeAll() {
        std::lock_guard lock(m_mutex);
        m_order.clear();
        m_index.clear();
        m_totalCost = 0;
    }

    qsizetype count() const {
        std::lock_guard lock(m_mutex);
        return m_index.size();
    }

    qint64 totalCost() const {
        std::lock_guard lock(m_mutex);
        return m_totalCost;
    }

    qsizetype countLimit() const {
        std::lock_guard lock(m_mutex);
        return m_countLimit;
    }

    qint64 totalCostLimit() const {
        std::lock_guard lock(m_mutex);
        return m_totalCostLimit;
    }

    // A limit of 0 means no limit.
    void setCountLimit(qsizetype limit) {
        std::lock_guard lock(m_mutex);
        m_countLimit = limit;
        trimLocked();
    }

    void setTotalCostLimit(qint64 limit) {
        std::lock_guard lock(m_mutex);
        m_totalCostLimit = limit;
        trimLocked();
    }

private:
    struct Entry {
        Key key;
        Value value;
        qint64 cost;
    };
    using Iterator = typename std::list<Entry>::iterator;

    void removeLocked(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return;
        }
        m_totalCost -= found.value()->cost;
        m_order.erase(found.value());
        m_index.erase(found);
    }

    void trimLocked() {
        while (!m_order.empty() &&
               ((m_countLimit > 0 && m_index.size() > m_countLimit) ||
                (m_totalCostLimit > 0 && m_totalCost > m_totalCostLimit))) {
            const Entry& last = m_order.back();
            m_totalCost -= last.cost;
            m_index.remove(last.key);
            m_order.pop_back();
        }
    }

    mutable std::mutex m_mutex;
    std::list<Entry> m_order;  // most recently used first
    QHash<Key, Iterator> m_index;
    qsizetype m_countLimit;
    qint64 m_totalCostLimit;
    qint64 m_totalCost = 0;
};
