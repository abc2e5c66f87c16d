/*
 * Keeps entries in a list ordered from most to least recently used, with a hash from each key to
 * its list node. Inserting or reading an entry puts it at the front, and eviction takes from the
 * back. The list, the hash and the running cost change together under one mutex.
 */
#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <list>
#include <optional>

// A thread-safe memory cache bounded by entry count and total cost. The
// least recently used entries go first when either bound is passed.
template <typename Key, typename Value>
class BoundedMemoryCache {
public:
    BoundedMemoryCache(qsizetype countLimit, qint64 totalCostLimit)
        : countLimit_(countLimit), totalCostLimit_(totalCostLimit) {}

    void insert(const Key& key, const Value& value, qint64 cost) {
        QMutexLocker lock(&mutex_);
        removeLocked(key);
        // The old entry for the key is already gone, so a value too costly to keep still leaves no
        // stale one behind.
        if (cost > totalCostLimit_) {
            return;
        }
        order_.push_front(Entry{key, value, cost});
        index_.insert(key, order_.begin());
        totalCost_ += cost;
        // With a cost limit of 10 and entries costing 4 (older) and 5, adding 3 makes 12; dropping
        // the 4 leaves 8 and stops.
        while (qsizetype(order_.size()) > countLimit_ || totalCost_ > totalCostLimit_) {
            const Entry& last = order_.back();
            totalCost_ -= last.cost;
            // `last` refers into the list node, so the index is updated before pop_back() destroys
            // it.
            index_.remove(last.key);
            order_.pop_back();
        }
    }

    std::optional<Value> value(const Key& key) {
        QMutexLocker lock(&mutex_);
        const auto found = index_.constFind(key);
        if (found == index_.constEnd()) {
            return std::nullopt;
        }
        // Splicing relinks the node without copying it, so the iterator held in the index stays
        // valid.
        order_.splice(order_.begin(), order_, *found);
        return order_.front().value;
    }

    void remove(const Key& key) {
        QMutexLocker lock(&mutex_);
        removeLocked(key);
    }

    qsizetype count() const {
        QMutexLocker lock(&mutex_);
        return qsizetype(order_.size());
    }

    qint64 totalCost() const {
        QMutexLocker lock(&mutex_);
        return totalCost_;
    }

private:
    struct Entry {
        Key key;
        Value value;
        qint64 cost;
    };

    // The caller holds `mutex_`, which is not recursive; that is why insert() uses this and not
    // remove().
    void removeLocked(const Key& key) {
        const auto found = index_.constFind(key);
        if (found == index_.constEnd()) {
            return;
        }
        totalCost_ -= (*found)->cost;
        order_.erase(*found);
        index_.erase(found);
    }

    mutable QMutex mutex_;
    std::list<Entry> order_;
    QHash<Key, typename std::list<Entry>::iterator> index_;
    qsizetype countLimit_;
    qint64 totalCostLimit_;
    qint64 totalCost_ = 0;
};
