#pragma once

#include "Storage/Clips/StoreDatabase.h"

#include <QList>
#include <QUuid>

#include <functional>

// The frame of one store operation: made fresh for each call, it holds no rows
// between calls. The operation looks up what it needs through db(), makes every
// change inside one transaction() (BEGIN IMMEDIATE ... COMMIT; all or nothing),
// and notes the ids it changed with changed(); after the commit they are posted
// through StoreChangeNotifier. Errors are thrown as StoreError.
class StoreContext {
public:
    explicit StoreContext(StoreDatabase& db) : m_db(db) {}
    StoreContext(const StoreContext&) = delete;
    StoreContext& operator=(const StoreContext&) = delete;

    StoreDatabase& db() { return m_db; }

    // Runs the block in one transaction; when it commits, posts the noted ids.
    void transaction(const std::function<void()>& block);

    void changed(const QUuid& id) { m_changed.append(id); }
    void changed(const QList<QUuid>& ids) { m_changed.append(ids); }

private:
    StoreDatabase& m_db;
    QList<QUuid> m_changed;
};
