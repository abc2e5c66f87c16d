/*
 * Posts the ids noted inside the block once it commits; ids noted before it, or before a throw,
 * are dropped.
 */
#include "Storage/Clips/StoreContext.h"

#include "Storage/Clips/StoreChangeNotifier.h"

void StoreContext::transaction(const std::function<void()>& block) {
    m_changed.clear();
    try {
        m_db.transaction(block);
    } catch (...) {
        m_changed.clear();
        throw;
    }
    QList<QUuid> ids;
    ids.swap(m_changed);
    StoreChangeNotifier::shared().post(ids);
}
