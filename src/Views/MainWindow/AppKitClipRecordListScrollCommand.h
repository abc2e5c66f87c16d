#pragma once

#include <QUuid>

// Where a scroll request takes the grid.
struct AppKitClipRecordListScrollTarget {
    enum class Kind { record, top, bottom };
    Kind kind = Kind::top;
    QUuid recordID;  // for `record`

    static AppKitClipRecordListScrollTarget record(const QUuid& id) { return {Kind::record, id}; }
    static AppKitClipRecordListScrollTarget top() { return {Kind::top, {}}; }
    static AppKitClipRecordListScrollTarget bottom() { return {Kind::bottom, {}}; }

    bool operator==(const AppKitClipRecordListScrollTarget& other) const {
        return kind == other.kind && (kind != Kind::record || recordID == other.recordID);
    }
};

// A one-shot scroll request from the clip list to the grid. Every request
// carries a fresh id; the grid carries out each id once.
struct AppKitClipRecordListScrollCommand {
    QUuid id;
    AppKitClipRecordListScrollTarget target;
    bool animated = false;

    static AppKitClipRecordListScrollCommand make(AppKitClipRecordListScrollTarget target, bool animated) {
        return {QUuid::createUuid(), target, animated};
    }
    bool operator==(const AppKitClipRecordListScrollCommand&) const = default;
};
