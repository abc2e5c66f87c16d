#pragma once

#include "Models/UsageEvent.h"
#include "Storage/Clips/StoreDatabase.h"

#include <QDateTime>
#include <QList>

// Row mapping of UsageEvent. Events are only inserted and read, never changed
// or deleted. Functions throw StoreError.
namespace UsageEventTable {

void insert(StoreDatabase& db, const UsageEvent& event);
// Events with from <= timestamp < to (either bound optional), oldest first.
// Rows of an unknown event type are left out.
QList<UsageEvent> fetch(StoreDatabase& db, const QDateTime& from = {}, const QDateTime& to = {});

}  // namespace UsageEventTable
