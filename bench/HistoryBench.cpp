// History figures over a file store of 100,000 text clips: the panel's first
// page of the history, a search in the store (its first page, as the panel
// reads it, and every hit), and indexing a store written before the search
// index existed.
#include "main/BenchClips.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ClipRecordSearchIndex.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Grid/ClipRecordListContentView.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int clipCount = 100'000;
const int firstPage = int(ClipRecordListContentView::pageSize + 1);

// The clips of the list search's figures (GridBench), written to a file store:
// a few dozen words each, every tenth a link with a title.
struct HistoryStore {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/pelu-history-bench-XXXXXX")};
    QString path = folder.filePath(QStringLiteral("Pelu.store"));

    HistoryStore() {
        QRandomGenerator random(42);
        BenchClips::writeStore(path, clipCount, QDateTime::currentDateTimeUtc().addDays(-300),
                               [&](int i) { return BenchClips::textClip(random, i); });
    }

    static HistoryStore& shared() {
        static HistoryStore store;
        return store;
    }
};

// The texts of a new search (BM_HistorySearch100kNewQuery), then texts of one
// and two characters: common, found in one clip in thirty, found nowhere.
// GridBench's BM_GridSearch100kEachText times the same ones in memory.
const QString searchTexts[] = {QStringLiteral("resume"), QStringLiteral("MULLER"), QStringLiteral("cafe report"),
                               QStringLiteral("zzz"), QStringLiteral("€4"),
                               // Rare: a phrase of common trigrams, and a short text found nowhere.
                               QStringLiteral("report report report"), QStringLiteral("q€"),
                               QStringLiteral("e"), QStringLiteral("7"), QStringLiteral("z"), QStringLiteral("77"),
                               QStringLiteral("日")};
constexpr int newQueryTexts = 7;

// What the panel reads when it appears. Counters: the size of the store's
// file, and how much of it the search index takes (where SQLite can tell).
void BM_HistoryFirstPage100k(benchmark::State& state) {
    auto container = ModelContainer::openFile(HistoryStore::shared().path);
    ClipRecordQueries queries(container);
    for (auto _ : state) {
        const QList<ClipRecord> page = queries.history(firstPage);
        if (page.size() != firstPage) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
    state.counters["storeMB"] = double(QFileInfo(HistoryStore::shared().path).size()) / 1e6;
    try {
        auto db = container->openConnection(StoreDatabase::Mode::ReadOnly);
        auto s = db->prepare("SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'ClipRecordSearch%'");
        if (s.step()) state.counters["indexMB"] = double(s.int64(0)) / 1e6;
    } catch (const StoreError&) {
        // No dbstat table in this SQLite.
    }
}
BENCHMARK(BM_HistoryFirstPage100k)->Unit(benchmark::kMillisecond);

// A new search text: the first page of hits (range 0), or every hit (1).
void BM_HistorySearch100kNewQuery(benchmark::State& state) {
    auto container = ModelContainer::openFile(HistoryStore::shared().path);
    ClipRecordQueries queries(container);
    const int limit = state.range(0) == 0 ? firstPage : -1;
    queries.searchHistory(QStringLiteral("warm"), limit);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(queries.searchHistory(searchTexts[i++ % newQueryTexts], limit));
    }
    state.SetLabel(limit < 0 ? "every hit" : "first page");
}
BENCHMARK(BM_HistorySearch100kNewQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each search text on its own (first page).
void BM_HistorySearch100kEachText(benchmark::State& state) {
    auto container = ModelContainer::openFile(HistoryStore::shared().path);
    ClipRecordQueries queries(container);
    const QString& text = searchTexts[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(queries.searchHistory(text, firstPage));
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_HistorySearch100kEachText)->DenseRange(0, int(std::size(searchTexts)) - 1)->Unit(benchmark::kMillisecond);

// Indexing 100,000 clips of a store from before the index, as the clip store
// does it in the background after the start.
void BM_HistorySearchIndexBackfill100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pelu-history-bench-XXXXXX"));
        const QString copy = folder.filePath(QStringLiteral("Pelu.store"));
        QFile::copy(HistoryStore::shared().path, copy);
        auto container = ModelContainer::openFile(copy);
        auto db = container->openConnection();
        db->exec("DROP TABLE ClipRecordSearchText");
        db->exec("DROP TABLE IF EXISTS ClipRecordSearchTrigrams");
        db->exec("DELETE FROM PeluMetadata WHERE key = 'searchIndex'");
        ClipRecordSearchIndex::ensure(*db);
        state.ResumeTiming();
        std::optional<qint64> last = -1;
        while (last) {
            db->transaction([&] { last = ClipRecordTable::backfillSearchIndex(*db, *last, 500); });
        }
    }
}
BENCHMARK(BM_HistorySearchIndexBackfill100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
