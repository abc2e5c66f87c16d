#include "Storage/Clips/StoreChangeNotifier.h"

#include <QCoreApplication>
#include <QMetaType>

StoreChangeNotifier::StoreChangeNotifier() {
    qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
    if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
}

StoreChangeNotifier& StoreChangeNotifier::shared() {
    static StoreChangeNotifier* notifier = new StoreChangeNotifier();
    return *notifier;
}

void StoreChangeNotifier::post(const QList<QUuid>& ids) {
    if (ids.isEmpty()) return;
    Q_EMIT committed(ids);
}
