#pragma once

#include "Models/ClipSpace.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreWorker.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The serialised space store: creates, changes, orders and deletes spaces and
// files clips into them. Same threading as ClipRecordStorageService: one worker
// thread with a FIFO queue; every operation returns a QFuture at once (continue
// on the main thread with future.then(qApp, ...), or block on result() in
// tests); failures are logged, never thrown; commits are announced through
// StoreChangeNotifier.
class ClipSpaceStorageService {
public:
    static constexpr double sortSpacing = 1000.0;

    explicit ClipSpaceStorageService(std::shared_ptr<ModelContainer> container);
    ~ClipSpaceStorageService();
    ClipSpaceStorageService(const ClipSpaceStorageService&) = delete;
    ClipSpaceStorageService& operator=(const ClipSpaceStorageService&) = delete;

    // An empty name becomes the localised "Untitled", an empty icon one of the
    // twelve default emoji; the order is the largest one plus 1000.
    QFuture<std::optional<QUuid>> createSpace(const QString& name, const QString& icon, IconType iconType);
    QFuture<void> moveRecordToSpace(const QUuid& recordID, const QUuid& spaceID);
    QFuture<void> removeRecordFromSpace(const QUuid& recordID);
    QFuture<void> updateSpace(const QUuid& id, const std::optional<QString>& name, const std::optional<QString>& icon,
                              std::optional<IconType> iconType);
    QFuture<void> deleteSpace(const QUuid& id);
    QFuture<void> normalizeSpaceSortOrders();
    QFuture<void> reorderSpaces(const QList<QUuid>& idsInOrder);

    // The twelve default icons: six circles, then six squares.
    static const QStringList& defaultIcons();

private:
    template <typename R, typename F>
    R inFrame(const char* failure, R fallback, F&& body);

    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<StoreWorker> m_worker;  // keep last: destroyed first, finishing queued work
};
