#include "Views/Grid/ClipGridDataSource.h"

#include <algorithm>
#include <vector>

ClipGridDataSource::Changes ClipGridDataSource::apply(const QList<QUuid>& ids) {
    ++applyCount_;
    Changes changes;
    QHash<QUuid, qsizetype> newIndex;
    newIndex.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        newIndex.insert(ids[i], i);
    }
    for (const QUuid& id : std::as_const(ids_)) {
        if (!newIndex.contains(id)) {
            changes.removed.append(id);
        }
    }

    // Surviving items in their new order, by their old position. Those on a
    // longest increasing run of old positions stay put; every other survivor moved.
    std::vector<qsizetype> oldPositions;
    std::vector<qsizetype> survivorsAt;  // index into ids of each survivor
    oldPositions.reserve(size_t(ids.size()));
    survivorsAt.reserve(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto old = index_.constFind(ids[i]);
        if (old == index_.cend()) {
            changes.inserted.append(ids[i]);
        } else {
            oldPositions.push_back(old.value());
            survivorsAt.push_back(i);
        }
    }

    // Longest increasing subsequence (patience sorting with back links).
    const size_t n = oldPositions.size();
    std::vector<size_t> tails;     // index into oldPositions of the smallest tail of each length
    std::vector<qsizetype> parent(n, -1);
    for (size_t k = 0; k < n; ++k) {
        auto it = std::lower_bound(tails.begin(), tails.end(), oldPositions[k],
                                   [&](size_t t, qsizetype value) { return oldPositions[t] < value; });
        if (it != tails.begin()) {
            parent[k] = qsizetype(*(it - 1));
        }
        if (it == tails.end()) {
            tails.push_back(k);
        } else {
            *it = k;
        }
    }
    std::vector<bool> staying(n, false);
    for (qsizetype k = tails.empty() ? -1 : qsizetype(tails.back()); k >= 0; k = parent[size_t(k)]) {
        staying[size_t(k)] = true;
    }
    for (size_t k = 0; k < n; ++k) {
        if (!staying[k]) {
            changes.moved.append(ids[survivorsAt[k]]);
        }
    }

    ids_ = ids;
    index_ = std::move(newIndex);
    return changes;
}
