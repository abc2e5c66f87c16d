#pragma once

#include "Models/ClipSpace.h"
#include "Storage/Clips/StoreDatabase.h"

#include <QList>
#include <QUuid>

#include <optional>

// Row mapping of ClipSpace. Functions throw StoreError.
namespace ClipSpaceTable {

void insert(StoreDatabase& db, const ClipSpace& space);
// Writes name, icon, iconType, sortOrder and createdAt of the space with that id.
void update(StoreDatabase& db, const ClipSpace& space);
// Deletes the space; its clips stay, without a space. False when there was none.
bool remove(StoreDatabase& db, const QUuid& id);
std::optional<ClipSpace> fetch(StoreDatabase& db, const QUuid& id);
// Every space by sortOrder, then createdAt, ascending.
QList<ClipSpace> all(StoreDatabase& db);

}  // namespace ClipSpaceTable
