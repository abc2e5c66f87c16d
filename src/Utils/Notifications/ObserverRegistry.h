#pragma once

#include "Base/QueuedCall.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <memory>

// A thread-safe list of observer entries whose registrations are owned by
// tokens. `Entry` carries a `std::atomic<bool> removed` that turns true when
// its token is released, so deliveries already under way can skip it.
template <typename Entry>
class ObserverRegistry : public std::enable_shared_from_this<ObserverRegistry<Entry>> {
public:
    static std::shared_ptr<ObserverRegistry> create() { return std::shared_ptr<ObserverRegistry>(new ObserverRegistry); }

    ~ObserverRegistry() { removeAll(); }

    // Registers the entry; releasing the token removes it again (also after
    // the registry itself is gone).
    [[nodiscard]] NotificationObserverToken add(std::shared_ptr<Entry> entry) {
        {
            QMutexLocker lock(&mutex_);
            entries_.append(entry);
        }
        std::weak_ptr<ObserverRegistry> weakRegistry = this->weak_from_this();
        std::weak_ptr<Entry> weakEntry = entry;
        return NotificationObserverToken([weakRegistry, weakEntry] {
            auto entry = weakEntry.lock();
            if (!entry) {
                return;
            }
            entry->removed = true;
            if (auto registry = weakRegistry.lock()) {
                QMutexLocker lock(&registry->mutex_);
                registry->entries_.removeIf([&](const auto& e) { return e == entry; });
            }
        });
    }

    // The entries for which `predicate` holds, as they are now.
    template <typename Predicate>
    QList<std::shared_ptr<Entry>> matching(Predicate predicate) const {
        QList<std::shared_ptr<Entry>> result;
        QMutexLocker lock(&mutex_);
        for (const auto& entry : entries_) {
            if (predicate(*entry)) {
                result.append(entry);
            }
        }
        return result;
    }

    void removeAll() {
        QMutexLocker lock(&mutex_);
        for (const auto& entry : entries_) {
            entry->removed = true;
        }
        entries_.clear();
    }

    // Runs `action(entry)` later on `context`'s thread, unless the entry has
    // been removed by then.
    template <typename Action>
    static void postTo(QObject* context, const std::shared_ptr<Entry>& entry, Action action) {
        std::weak_ptr<Entry> weak = entry;
        QueuedCall::post(context, [weak, action = std::move(action)] {
            if (auto live = weak.lock(); live && !live->removed) {
                action(*live);
            }
        });
    }

private:
    ObserverRegistry() = default;

    mutable QMutex mutex_;
    QList<std::shared_ptr<Entry>> entries_;
};
