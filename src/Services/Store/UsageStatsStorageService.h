#pragma once

#include "Models/ClipRecordSource.h"
#include "Models/ClipRecordType.h"
#include "Models/UsageEvent.h"
#include "Services/Store/UsageAppTarget.h"
#include "Services/Store/UsageStatsSummaryResult.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreWorker.h"

#include <QCollator>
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

    // A summary of every usage event in the store, built on the store's
    // worker. A store error gives a result with its description, never a
    // thrown exception.
    QFuture<UsageStatsSummaryResult> cumulativeSummary();

    // The summary of a list of events (pure; the order of the list decides
    // only which of several names of one identifier a ranking row shows).
    static UsageStatsSummary makeSummary(const QList<UsageEvent>& events);

    // The order of application names in a ranking: negative when `a` comes
    // first. Digits compare by value ("App 2" before "App 10"), the rest in the
    // collator's order without regard to case.
    static int displayNameCompare(const QString& a, const QString& b, const QCollator& collator);

    const std::shared_ptr<ModelContainer>& modelContainer() const { return container_; }

private:
    QFuture<void> record(UsageEvent event);
    void insert(const UsageEvent& event);

    using AppField = std::optional<QString> UsageEvent::*;
    static QList<UsageAppStat> topApps(const QList<const UsageEvent*>& events, AppField appName, AppField appId);
    static QList<UsageContentTypeStat> contentTypeDistribution(const QList<const UsageEvent*>& events);
    static QList<UsageHourStat> hourlyActivity(const QList<UsageEvent>& events);
    static std::optional<UsagePeakDay> peakDay(const QList<const UsageEvent*>& events);

    std::shared_ptr<ModelContainer> container_;
    std::unique_ptr<StoreWorker> worker_;  // last: destroyed first, finishing queued events
};
