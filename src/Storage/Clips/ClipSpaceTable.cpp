/*
 * Maps ClipSpace rows to structs and back: reads share one column list and one row reader, writes
 * one binding helper, so a new column belongs in all three and in both write statements.
 */
#include "Storage/Clips/ClipSpaceTable.h"

// readRow takes the columns by position, so their order here is fixed; the trailing space
// separates the clause that each query appends.
#define SELECT_SPACES "SELECT id, name, icon, iconType, sortOrder, createdAt FROM ClipSpace "

namespace ClipSpaceTable {
namespace {

ClipSpace readRow(const StoreStatement& s) {
    ClipSpace space;
    space.id = s.uuid(0);
    space.name = s.text(1);
    space.icon = s.text(2);
    // A stored iconType that is not recognised reads as emoji, and an update made from that struct
    // stores emoji.
    space.iconType = iconTypeFromRaw(s.text(3)).value_or(IconType::emoji);
    space.sortOrder = s.real(4);
    space.createdAt = s.dateTime(5);
    return space;
}

// Binds id, name, icon, iconType, sortOrder and createdAt as ?1 to ?6 and runs.
void bindAndRun(StoreStatement&& statement, const ClipSpace& space) {
    statement.bind(1, space.id)
        .bind(2, space.name)
        .bind(3, space.icon)
        .bind(4, rawValue(space.iconType))
        .bind(5, space.sortOrder)
        .bind(6, space.createdAt)
        .run();
}

}  // namespace

void insert(StoreDatabase& db, const ClipSpace& space) {
    bindAndRun(db.prepare("INSERT INTO ClipSpace(id, name, icon, iconType, sortOrder, createdAt) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
               space);
}

// An id with no row changes nothing and raises no error.
void update(StoreDatabase& db, const ClipSpace& space) {
    bindAndRun(db.prepare("UPDATE ClipSpace SET name = ?2, icon = ?3, iconType = ?4, sortOrder = ?5, createdAt = ?6 "
                          "WHERE id = ?1"),
               space);
}

bool remove(StoreDatabase& db, const QUuid& id) {
    db.prepare("DELETE FROM ClipSpace WHERE id = ?").bind(1, id).run();
    return db.changes() > 0;
}

std::optional<ClipSpace> fetch(StoreDatabase& db, const QUuid& id) {
    auto s = db.prepare(SELECT_SPACES "WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readRow(s);
}

QList<ClipSpace> all(StoreDatabase& db) {
    // The rowid settles ties, so spaces with equal sortOrder and createdAt still list in a fixed
    // order.
    auto s = db.prepare(SELECT_SPACES "ORDER BY sortOrder ASC, createdAt ASC, rowid ASC");
    QList<ClipSpace> out;
    while (s.step()) out.append(readRow(s));
    return out;
}

}  // namespace ClipSpaceTable
