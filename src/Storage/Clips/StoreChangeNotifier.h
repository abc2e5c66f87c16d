#pragma once

#include <QList>
#include <QObject>
#include <QUuid>

// Tells views about every commit of the store services. SQLite tells no other
// connection of a commit, so each write operation posts the ids it changed
// (clips and spaces: inserted, updated or deleted) after its transaction
// committed. The signal is emitted on the main thread: a notice posted on a
// service's worker thread is handed there, after the notices and the
// continuations that thread posted before it.
class StoreChangeNotifier : public QObject {
    Q_OBJECT
public:
    static StoreChangeNotifier& shared();

    // Emits committed(ids) on the main thread, at once when called there;
    // callable from any thread. Empty lists are dropped.
    void post(const QList<QUuid>& ids);

Q_SIGNALS:
    void committed(const QList<QUuid>& ids);

private:
    StoreChangeNotifier();
};
