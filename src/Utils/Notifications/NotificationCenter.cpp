/*
 * Delivers a notification to the observers matching its name and object, either directly or queued
 * to the thread of the observer's queue object. addObserver() stores a shared Registration in the
 * registry and returns the token that owns it. post() works on a snapshot of the matches, so
 * handlers run outside the registry's lock and may add or remove observers themselves.
 */
#include "Utils/Notifications/NotificationCenter.h"

#include "Utils/Notifications/ObserverRegistry.h"

#include <QPointer>
#include <QThread>

#include <atomic>

namespace {
struct Registration {
    QString name;
    const QObject* object = nullptr;
    // Tells an observer added without a queue from one whose queue object has since been
    // destroyed: the QPointer is null in both cases, but only the first may still run.
    bool hasQueue = false;
    QPointer<QObject> queue;
    std::function<void(const Notification&)> handler;
    std::atomic<bool> removed{false};
};
using RegistrationList = ObserverRegistry<Registration>;
}  // namespace

struct NotificationCenter::Impl {
    std::shared_ptr<RegistrationList> registrations = RegistrationList::create();
};

NotificationCenter::NotificationCenter() : d(std::make_shared<Impl>()) {}

NotificationCenter::~NotificationCenter() { d->registrations->removeAll(); }

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;  // lives for the whole process
    return *center;
}

void NotificationCenter::post(const Notification& notification) {
    const auto targets = d->registrations->matching([&](const Registration& r) {
        return r.name == notification.name && (!r.object || r.object == notification.object);
    });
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
        if (queue->thread() == QThread::currentThread()) {
            registration->handler(notification);
        } else {
            // The lambda copies the notification because the caller's reference may be gone when
            // the queued call runs; removal is checked again at that point.
            RegistrationList::postTo(queue, registration,
                                     [notification](Registration& live) { live.handler(notification); });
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
    return d->registrations->add(registration);
}
