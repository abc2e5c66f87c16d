#pragma once

#include <QUuid>

// Where a scroll request takes the grid.
struct ClipGridScrollTarget {
    enum class Kind { record, top, bottom };
    Kind kind = Kind::top;
    QUuid recordID;  // for `record`

    static ClipGridScrollTarget record(const QUuid& id) { return {Kind::record, id}; }
    static ClipGridScrollTarget top() { return {Kind::top, {}}; }
    static ClipGridScrollTarget bottom() { return {Kind::bottom, {}}; }

    bool operator==(const ClipGridScrollTarget& other) const {
        return kind == other.kind && (kind != Kind::record || recordID == other.recordID);
    }
};

// A one-shot scroll request from the clip list to the grid. Every request
// carries a fresh id; the grid carries out each id once.
struct ClipGridScrollCommand {
    QUuid id;
    ClipGridScrollTarget target;
    bool animated = false;

    static ClipGridScrollCommand make(ClipGridScrollTarget target, bool animated) {
        return {QUuid::createUuid(), target, animated};
    }
    bool operator==(const ClipGridScrollCommand&) const = default;
};
