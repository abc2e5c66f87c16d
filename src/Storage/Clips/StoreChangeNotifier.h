#pragma once

#include <QList>
#include <QObject>
#include <QUuid>

// Tells views about every commit of the store services. SQLite tells no other
// connection of a commit, so each write operation posts the ids it changed
// (clips and spaces: inserted, updated or deleted) after its transaction
// committed. The signal is emitted from the service's worker thread; receivers
// on the main thread get it queued there (the default connection does that).
class StoreChangeNotifier : public QObject {
    Q_OBJECT
public:
    static StoreChangeNotifier& shared();

    // Emits committed(ids); callable from any thread. Empty lists are dropped.
    void post(const QList<QUuid>& ids);

Q_SIGNALS:
    void committed(const QList<QUuid>& ids);

private:
    StoreChangeNotifier();
};
