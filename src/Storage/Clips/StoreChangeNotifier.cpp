#include "Storage/Clips/StoreChangeNotifier.h"

#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QMetaType>

namespace {

// The notice's argument type is registered, and the notifier made, on the
// main thread as the application object is built, before any store worker
// runs: a registration the first commit made on a worker's thread would
// write Qt's type registry while other threads (D-Bus's, the network's)
// read it.
void prepareOnTheMainThread() {
    qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
    StoreChangeNotifier::shared();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(prepareOnTheMainThread)

StoreChangeNotifier::StoreChangeNotifier() {
    if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
}

StoreChangeNotifier& StoreChangeNotifier::shared() {
    static StoreChangeNotifier* notifier = new StoreChangeNotifier();
    return *notifier;
}

void StoreChangeNotifier::post(const QList<QUuid>& ids) {
    if (ids.isEmpty()) return;
    // Emitted on the notifier's own (main) thread, where its receivers are.
    // From a worker the ids go there as a marked call: as the argument of a
    // queued signal they would be copied, handed over and freed by Qt, where
    // ThreadSanitizer cannot see the order.
    QueuedCall::onThreadOf(this, [this, ids] { Q_EMIT committed(ids); });
}
