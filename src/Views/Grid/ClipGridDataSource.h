#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

// The grid's list of clip ids (one section). Applying a new list reports only
// the removals, insertions and moves that turn the old list into the new one;
// items that stay keep their identity (and with it their cells and popovers).
// A change of an item's content is not a change of the list: the grid
// reconfigures the visible cells of those ids in place.
class ClipGridDataSource {
public:
    struct Changes {
        QList<QUuid> removed;        // ids of the old list that are gone
        QList<QUuid> inserted;       // ids of the new list that are new
        QList<QUuid> moved;          // surviving ids whose relative order changed
        bool isEmpty() const { return removed.isEmpty() && inserted.isEmpty() && moved.isEmpty(); }
    };

    Changes apply(const QList<QUuid>& ids);

    const QList<QUuid>& itemIdentifiers() const { return ids_; }
    qsizetype count() const { return ids_.size(); }
    // The position of an id, or -1.
    qsizetype indexOf(const QUuid& id) const { return index_.value(id, -1); }
    // The id at a position; a null id outside the list.
    QUuid itemIdentifier(qsizetype index) const {
        return index >= 0 && index < ids_.size() ? ids_[index] : QUuid();
    }
    int applyCount() const { return applyCount_; }

private:
    QList<QUuid> ids_;
    QHash<QUuid, qsizetype> index_;
    int applyCount_ = 0;
};
