#pragma once

#include "Models/ClipRecordSource.h"
#include "Models/ClipRecordType.h"
#include "Models/UsageEvent.h"
#include "Services/UsageAppTarget.h"
#include "Storage/ModelContainer.h"
#include "Storage/StoreWorker.h"

#include <QFuture>
#include <QUuid>

#include <memory>
#include <optional>

// The usage store: one UsageEvent row per copy, paste, panel shown and search,
// in the same store as the clips. A serialised service: its operations run one
// at a time on its own worker, never on the main thread, and return at once
// with a future. Recording never fails towards the caller; a failed write is
// logged and the event is lost.
class UsageStatsStorageService {
public:
    static std::shared_ptr<UsageStatsStorageService> create(std::shared_ptr<ModelContainer> container);
    explicit UsageStatsStorageService(std::shared_ptr<ModelContainer> container);
    ~UsageStatsStorageService();
    UsageStatsStorageService(const UsageStatsStorageService&) = delete;
    UsageStatsStorageService& operator=(const UsageStatsStorageService&) = delete;

    QFuture<void> recordCopy(const ClipRecordSource& source, ClipRecordType contentType,
                             const std::optional<QUuid>& recordID);
    QFuture<void> recordPaste(const UsageAppTarget& target, ClipRecordType contentType,
                              const std::optional<QUuid>& recordID);
    QFuture<void> recordWindowOpen();
    QFuture<void> recordSearch();

    const std::shared_ptr<ModelContainer>& modelContainer() const { return container_; }

private:
    QFuture<void> record(UsageEvent event);
    void insert(const UsageEvent& event);

    std::shared_ptr<ModelContainer> container_;
    std::unique_ptr<StoreWorker> worker_;  // last: destroyed first, finishing queued events
};
