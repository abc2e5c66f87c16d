// Building the usage summary: the statistics window reads every event on
// each opening, so the cost grows with the life of the installation.
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreContext.h"
#include "Storage/Clips/UsageEventTable.h"

#include <benchmark/benchmark.h>

namespace {

// Makes events 97 seconds apart from a fixed UTC start, so times and types repeat from run to run
// and only the ids differ; 100,000 events span about 112 days. The types take turns by index. As 4
// divides 40, events of one type meet just 10 of the 40 app numbers, but all 25 target numbers.
QList<UsageEvent> makeEvents(int count) {
    QList<UsageEvent> events;
    events.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const auto type = UsageEventType(i % 4);
        UsageEvent e(QUuid::createUuid(), start.addSecs(qint64(i) * 97), type);
        if (type == UsageEventType::copy) {
            e.contentType = ClipRecordType(i % 7);
            e.sourceApp = QStringLiteral("App %1").arg(i % 40);
            e.sourceAppId = QStringLiteral("org.example.app%1").arg(i % 40);
        } else if (type == UsageEventType::paste) {
            e.contentType = ClipRecordType::text;
            e.targetApp = QStringLiteral("Target %1").arg(i % 25);
        }
        events.append(e);
    }
    return events;
}

void BM_UsageSummaryFromEvents(benchmark::State& state) {
    // Made before the loop, so only the summary is timed.
    const QList<UsageEvent> events = makeEvents(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(UsageStatsStorageService::makeSummary(events));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UsageSummaryFromEvents)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole request: the fetch of every row from an in-memory store, then the summary.
void BM_UsageCumulativeSummaryFromStore(benchmark::State& state) {
    auto container = ModelContainer::inMemory();
    {
        // The inner scope closes the writing connection and its context before the service starts
        // reading. The rows go in under one transaction to keep the setup short.
        auto db = container->openConnection();
        StoreContext context(*db);
        const QList<UsageEvent> events = makeEvents(int(state.range(0)));
        context.transaction([&] {
            for (const UsageEvent& e : events) UsageEventTable::insert(context.db(), e);
        });
    }
    UsageStatsStorageService usage(container);
    for (auto _ : state) {
        // Blocks until the summary is ready, so that an iteration covers the whole request and not
        // just its start.
        benchmark::DoNotOptimize(usage.cumulativeSummary().result());
    }
}
BENCHMARK(BM_UsageCumulativeSummaryFromStore)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
