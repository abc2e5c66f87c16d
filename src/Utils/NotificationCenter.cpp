/*
 * Delivers named notifications to registered handlers, directly on the posting thread or queued to
 * the thread of a chosen object. post() copies the matching registrations under the mutex and
 * calls the handlers after releasing it, so a handler may itself post, add or remove observers.
 * Removal marks the shared Registration as well as unlisting it, which also stops deliveries
 * already under way. Tokens hold only weak pointers and may outlive the center.
 */
#include "Utils/NotificationCenter.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace {
struct Registration {
    QString name;
    // Compared by address only; null accepts notifications from any object.
    const QObject* object = nullptr;
    // Tells "no queue given" (call directly) from "queue since destroyed" (skip), as `queue` is
    // null in both cases.
    bool hasQueue = false;
    QPointer<QObject> queue;
    std::function<void(const Notification&)> handler;
    std::atomic<bool> removed{false};
};
}  // namespace

struct NotificationCenter::Impl {
    QMutex mutex;
    QList<std::shared_ptr<Registration>> registrations;
};

NotificationCenter::NotificationCenter() : d(std::make_shared<Impl>()) {}

NotificationCenter::~NotificationCenter() {
    QMutexLocker lock(&d->mutex);
    for (const auto& registration : d->registrations) {
        registration->removed = true;
    }
    d->registrations.clear();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;  // lives for the whole process
    return *center;
}

void NotificationCenter::post(const Notification& notification) {
    QList<std::shared_ptr<Registration>> targets;
    {
        QMutexLocker lock(&d->mutex);
        for (const auto& registration : d->registrations) {
            if (registration->name == notification.name &&
                (!registration->object || registration->object == notification.object)) {
                targets.append(registration);
            }
        }
    }
    for (const auto& registration : targets) {
        // A handler that ran before may have removed this one.
        if (registration->removed) {
            continue;
        }
        if (!registration->hasQueue) {
            registration->handler(notification);
            continue;
        }
        QObject* queue = registration->queue.data();
        if (!queue) {
            continue;
        }
        // Same thread: the handler has run by the time post() returns.
        if (queue->thread() == QThread::currentThread()) {
            registration->handler(notification);
        } else {
            // Weak, so an observer removed between posting and delivery is not called; the
            // notification travels as a copy.
            std::weak_ptr<Registration> weak = registration;
            QMetaObject::invokeMethod(
                queue,
                [weak, notification] {
                    if (auto live = weak.lock(); live && !live->removed) {
                        live->handler(notification);
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

NotificationObserverToken NotificationCenter::addObserver(const QString& name, const QObject* object,
                                                          QObject* queue,
                                                          std::function<void(const Notification&)> handler) {
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->object = object;
    registration->hasQueue = queue != nullptr;
    registration->queue = queue;
    registration->handler = std::move(handler);
    {
        QMutexLocker lock(&d->mutex);
        d->registrations.append(registration);
    }
    std::weak_ptr<Impl> weakImpl = d;
    std::weak_ptr<Registration> weakRegistration = registration;
    return NotificationObserverToken([weakImpl, weakRegistration] {
        auto registration = weakRegistration.lock();
        if (!registration) {
            return;
        }
        // Set before waiting for the mutex, so a post() in progress skips this handler as early as
        // possible. A second call finds nothing left to remove.
        registration->removed = true;
        if (auto impl = weakImpl.lock()) {
            QMutexLocker lock(&impl->mutex);
            impl->registrations.removeIf([&](const auto& r) { return r == registration; });
        }
    });
}
