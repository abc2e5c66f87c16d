#pragma once

#include "Utils/Notifications/NotificationObserverToken.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// One in-process notification: a name, the optional object it is about and
// its user information.
struct Notification {
    QString name;
    const QObject* object = nullptr;
    QVariantMap userInfo;
};

// Name-based notifications between components that hold no reference to each
// other. Posting delivers synchronously to observers without a queue (on the
// posting thread) and to observers whose queue object lives on the posting
// thread; observers whose queue object lives on another thread get the
// notification queued to that thread.
//
// Typed use goes through message types (see Utils/Notifications.h): each has
// a static name(), makeNotification(message, object) and makeMessage(notification).
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    void post(const Notification& notification);

    // Observes notifications named `name`; with an `object`, only those about
    // that object. `queue` (may be null) is the object whose thread runs the
    // handler; the handler is dropped when `queue` is destroyed.
    [[nodiscard]] NotificationObserverToken addObserver(const QString& name, const QObject* object,
                                                        QObject* queue,
                                                        std::function<void(const Notification&)> handler);

    template <typename M>
    void post(const M& message, const QObject* subject = nullptr) {
        post(M::makeNotification(message, subject));
    }

    // Typed observation: notifications that carry no valid message are dropped.
    template <typename M>
    [[nodiscard]] NotificationObserverToken addObserver(const QObject* subject, QObject* queue,
                                                        std::function<void(const M&)> handler) {
        return addObserver(M::name(), subject, queue, [handler = std::move(handler)](const Notification& n) {
            if (std::optional<M> message = M::makeMessage(n)) {
                handler(*message);
            }
        });
    }

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};
