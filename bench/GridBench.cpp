// Clip list figures: the in-memory search over 100,000 clips (a new text, and
// the cached result of the same text), and applying a list of 10,000 ids that
// differs by one insertion.
#include "Utils/ClipRecordSearchResultCache.h"
#include "Views/MainWindow/AppKitClipRecordListDataSource.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

const QStringList& words() {
    static const QStringList list = {
        QStringLiteral("clipboard"), QStringLiteral("crème"),   QStringLiteral("invoice"), QStringLiteral("Müller"),
        QStringLiteral("meeting"),   QStringLiteral("résumé"),  QStringLiteral("server"),  QStringLiteral("deploy"),
        QStringLiteral("password"),  QStringLiteral("Straße"),  QStringLiteral("café"),    QStringLiteral("report"),
        QStringLiteral("https://example.org/path"),             QStringLiteral("function"), QStringLiteral("€42"),
        QStringLiteral("日本語"),     QStringLiteral("한국어"),   QStringLiteral("variable"), QStringLiteral("quarterly"),
    };
    return list;
}

// 100,000 clips of a few dozen words each; every tenth is a link with a title.
const QList<ClipRecord>& largeHistory() {
    static const QList<ClipRecord> records = [] {
        QList<ClipRecord> list;
        list.reserve(100'000);
        QRandomGenerator random(42);
        for (int i = 0; i < 100'000; ++i) {
            ClipRecord record = ClipRecord::create(i % 10 == 0 ? ClipRecordType::link : ClipRecordType::text);
            QStringList text;
            const int count = 8 + int(random.bounded(40));
            for (int w = 0; w < count; ++w) text.append(words()[int(random.bounded(words().size()))]);
            record.text = text.join(QLatin1Char(' '));
            if (i % 10 == 0) record.linkTitle = QStringLiteral("Page title %1 Überblick").arg(i);
            record.sourceApp = i % 3 == 0 ? QStringLiteral("Terminal") : QStringLiteral("Firefox");
            list.append(record);
        }
        return list;
    }();
    return records;
}

// A new search text over 100,000 clips whose folded fields are already kept.
void BM_GridSearch100kNewQuery(benchmark::State& state) {
    ClipRecordSearchResultCache cache;
    cache.records(QStringLiteral("warm"), largeHistory());
    const QString queries[] = {QStringLiteral("resume"), QStringLiteral("MULLER"), QStringLiteral("cafe report"),
                               QStringLiteral("zzz")};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.records(queries[i++ % 4], largeHistory()));
    }
}
BENCHMARK(BM_GridSearch100kNewQuery)->Unit(benchmark::kMillisecond);

// The first search over 100,000 clips, folding every clip's fields.
void BM_GridSearch100kFirstQuery(benchmark::State& state) {
    for (auto _ : state) {
        ClipRecordSearchResultCache cache;
        benchmark::DoNotOptimize(cache.records(QStringLiteral("resume"), largeHistory()));
    }
}
BENCHMARK(BM_GridSearch100kFirstQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same text over the unchanged list: served from the cache.
void BM_GridSearch100kCacheHit(benchmark::State& state) {
    ClipRecordSearchResultCache cache;
    cache.records(QStringLiteral("resume"), largeHistory());
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.records(QStringLiteral("resume"), largeHistory()));
    }
}
BENCHMARK(BM_GridSearch100kCacheHit)->Unit(benchmark::kMillisecond);

// A list of 10,000 ids, then the same list with one new id at the front, in turn.
void BM_GridApply10kOneInsertion(benchmark::State& state) {
    QList<QUuid> ids;
    for (int i = 0; i < 10'000; ++i) ids.append(QUuid::createUuid());
    QList<QUuid> withNew = ids;
    withNew.prepend(QUuid::createUuid());
    AppKitClipRecordListDataSource source;
    source.apply(ids);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.apply(flip ? ids : withNew));
        flip = !flip;
    }
}
BENCHMARK(BM_GridApply10kOneInsertion)->Unit(benchmark::kMicrosecond);

}  // namespace
