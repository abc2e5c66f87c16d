/*
 * Writes usage events to the store without making the caller wait. Each public recording call
 * builds a complete event and passes it to one private step, which queues the write on the worker.
 * The worker's job then inserts the event inside a transaction, and a StoreError ends in the log.
 */
#include "Services/UsageStatsStorageService.h"

#include "Storage/StoreContext.h"
#include "Storage/StoreError.h"
#include "Storage/UsageEventTable.h"
#include "Utils/Logging.h"

PELU_LOGGING_CATEGORY(lcUsageStats, "usage-stats-storage-service")

std::shared_ptr<UsageStatsStorageService> UsageStatsStorageService::create(std::shared_ptr<ModelContainer> container) {
    return std::make_shared<UsageStatsStorageService>(std::move(container));
}

UsageStatsStorageService::UsageStatsStorageService(std::shared_ptr<ModelContainer> container)
    : container_(std::move(container)),
      worker_(std::make_unique<StoreWorker>(container_, "usage-stats-storage")) {}

// Members go in reverse order of declaration, so worker_ is destroyed while container_ still
// exists. Keep worker_ declared last.
UsageStatsStorageService::~UsageStatsStorageService() = default;

QFuture<void> UsageStatsStorageService::recordCopy(const ClipRecordSource& source, ClipRecordType contentType,
                                                   const std::optional<QUuid>& recordID) {
    UsageEvent event = UsageEvent::create(UsageEventType::copy);
    event.recordID = recordID;
    event.contentType = contentType;
    event.sourceApp = source.name;
    event.sourceAppBundleId = source.bundleId;
    return record(std::move(event));
}

// Fills the target fields only; the source fields belong to copies.
QFuture<void> UsageStatsStorageService::recordPaste(const UsageAppTarget& target, ClipRecordType contentType,
                                                    const std::optional<QUuid>& recordID) {
    UsageEvent event = UsageEvent::create(UsageEventType::paste);
    event.recordID = recordID;
    event.contentType = contentType;
    event.targetApp = target.name;
    event.targetAppBundleId = target.bundleId;
    return record(std::move(event));
}

QFuture<void> UsageStatsStorageService::recordWindowOpen() {
    return record(UsageEvent::create(UsageEventType::windowOpen));
}

QFuture<void> UsageStatsStorageService::recordSearch() {
    return record(UsageEvent::create(UsageEventType::search));
}

// The event moves into the job, which can run after the caller has returned; `this` must outlive
// it.
QFuture<void> UsageStatsStorageService::record(UsageEvent event) {
    return worker_->submit<void>([this, event = std::move(event)] { insert(event); });
}

void UsageStatsStorageService::insert(const UsageEvent& event) {
    try {
        // The context uses the worker's connection, so this must run in a worker job.
        StoreContext context(worker_->connection());
        context.transaction([&] { UsageEventTable::insert(context.db(), event); });
    } catch (const StoreError& error) {
        qCCritical(lcUsageStats).noquote() << "❌ 记录统计事件失败: " + error.message();
    }
}
