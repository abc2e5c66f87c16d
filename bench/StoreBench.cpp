// Clip store figures: inserts through the serialised service, the history page
// and a space's list of a 100,000-clip store, the whole history with whole or
// first-part texts, opening that store and checking its integrity.
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Storage/Clips/ModelContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int largeStoreClips = 100'000;
constexpr int largeStoreSpaces = 5;

// A file store of 100,000 text clips: every tenth is filed into one of five
// spaces (2,000 each), every twentieth is hidden from the history.
struct LargeStore {
    // The path below is built from this folder, so the folder has to be declared first: members
    // are initialised in declaration order. The directory is deleted with the object, which for
    // the shared instance means at process exit.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/pelu-store-bench-XXXXXX")};
    QString path = folder.filePath(QStringLiteral("Pelu.store"));
    // Ids in creation order, filled by the constructor; BM_StoreSpaceList picks its space from
    // here by position.
    QList<QUuid> spaces;

    LargeStore() {
        auto container = ModelContainer::openFile(path);
        auto db = container->openConnection();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-300);
        // One transaction around all the rows spares a commit per insert, which would make
        // building the store far slower.
        db->transaction([&] {
            for (int s = 0; s < largeStoreSpaces; ++s) {
                const ClipSpace space(QUuid::createUuid(), QStringLiteral("Space %1").arg(s), QStringLiteral("x"),
                                      IconType::emoji, (s + 1) * 1000.0, start);
                ClipSpaceTable::insert(*db, space);
                spaces.append(space.id);
            }
            const QString body = QStringLiteral("A clip of ordinary length, copied from somewhere: ");
            for (int i = 0; i < largeStoreClips; ++i) {
                // Multiples of 20 are also multiples of 10, so each hidden clip is filed in a
                // space as well. Of the 2,000 clips in a space 1,000 are hidden, and 95,000 clips
                // stay in the history.
                ClipRecord record = ClipRecord::create(ClipRecordType::text, i % 20 == 0);
                record.createdAt = start.addSecs(i * 60);
                // The shift of zero to six hours makes paste order differ from creation order:
                // clip 6 was pasted 366 minutes after the start, clip 7 after only 7.
                record.lastPasteAt = record.createdAt.addSecs((i % 7) * 3600);
                record.text = body + QString::number(i);
                record.textCount = record.text->size();
                record.sourceApp = QStringLiteral("Editor");
                record.sourceAppId = QStringLiteral("org.example.editor");
                if (i % 10 == 0) {
                    // Dividing by 10 first numbers the filed clips 0, 1, 2 and so on, so they go
                    // round the spaces in turn: clip 40 lands in space 4, clip 50 in space 0
                    // again. Taking i itself modulo 5 would put them all in space 0.
                    record.space = spaces[(i / 10) % largeStoreSpaces];
                    record.spaceAddedAt = record.createdAt.addSecs(30);
                }
                ClipRecordTable::insert(*db, record);
            }
        });
        // Moves the write-ahead log into the main file and empties the log, so that the size
        // BM_StoreHistoryPage reads from that file includes the rows.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    // Built on the first call and reused after that. Callers fetch it before their timing loop,
    // which keeps the long build out of the figures; they should only read from it, since later
    // benchmarks share the same file.
    static LargeStore& shared() {
        static LargeStore store;
        return store;
    }
};

// Each iteration fills a new, empty store, so no run inserts into a table grown by the one before.
// Setting up the folder, container and service happens while the clock is paused.
void BM_StoreInsertTextClips(benchmark::State& state) {
    // The figure is the store's: the service's info lines are switched off.
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.*.info=false"));
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pelu-store-bench-XXXXXX"));
        auto container = ModelContainer::openFile(folder.filePath(QStringLiteral("Pelu.store")));
        auto service = ClipRecordStorageService::create(container);
        const ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
        state.ResumeTiming();
        // Sequential, as the capture awaits each insert before its next poll.
        for (int i = 0; i < count; ++i) {
            // Waiting for the result here keeps one insert in flight at a time. The number makes
            // each text of a run different.
            const auto id = service->addText(source, QStringLiteral("copied text number %1").arg(i), false).result();
            benchmark::DoNotOptimize(id);
        }
        state.PauseTiming();
        // Dropped by hand while the clock is paused; left to the end of the scope, both would be
        // released after timing resumes. The folder is declared first and so outlives them.
        service.reset();
        container.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Wall-clock time takes in the waits for each result, which the CPU time of the calling thread
// would leave out.
BENCHMARK(BM_StoreInsertTextClips)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StoreHistoryPage(benchmark::State& state) {
    LargeStore& store = LargeStore::shared();
    auto container = ModelContainer::openFile(store.path);
    ClipRecordQueries queries(container);
    for (auto _ : state) {
        const QList<ClipRecord> page = queries.history(200);
        // With 95,000 clips in the history a full page must come back; a shorter one means the
        // figure would not measure the intended work.
        if (page.size() != 200) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
    state.counters["storeMB"] = double(QFileInfo(store.path).size()) / 1e6;
}
BENCHMARK(BM_StoreHistoryPage)->Unit(benchmark::kMicrosecond);

void BM_StoreSpaceList(benchmark::State& state) {
    LargeStore& store = LargeStore::shared();
    auto container = ModelContainer::openFile(store.path);
    ClipRecordQueries queries(container);
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const QList<ClipRecord> list = queries.spaceRecords(store.spaces[2], limit);
        benchmark::DoNotOptimize(list);
    }
}
// A limit of 200 is a tenth of the 2,000 clips filed in the chosen space.
BENCHMARK(BM_StoreSpaceList)->Arg(200)->Arg(-1)->Unit(benchmark::kMicrosecond);

// The container is created and released in each iteration, and the count makes sure the figure
// includes a first query, not just the opening.
void BM_StoreOpen(benchmark::State& state) {
    LargeStore& store = LargeStore::shared();
    for (auto _ : state) {
        auto container = ModelContainer::openFile(store.path);
        ClipRecordQueries queries(container);
        benchmark::DoNotOptimize(queries.historyCount());
    }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);

// The connection is opened once outside the loop, so the figure is the query and the building of
// the rows. Argument 0 reads whole texts, 1 only their first parts, and the label tells the two
// apart in the report.
void BM_StoreHistoryAllRows(benchmark::State& state) {
    LargeStore& store = LargeStore::shared();
    auto container = ModelContainer::openFile(store.path);
    auto db = container->openConnection(StoreDatabase::Mode::ReadOnly);
    const auto texts = state.range(0) == 0 ? ClipRecordTable::Texts::whole : ClipRecordTable::Texts::prefix;
    for (auto _ : state) {
        const QList<ClipRecord> rows = ClipRecordTable::history(*db, -1, 0, texts);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(state.range(0) == 0 ? "whole texts" : "first parts");
}
BENCHMARK(BM_StoreHistoryAllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The check that runs on its own thread after every start.
void BM_StoreIntegrityCheck(benchmark::State& state) {
    LargeStore& store = LargeStore::shared();
    for (auto _ : state) {
        // Opened directly on the file, without a container, and anew in each iteration, so the
        // figure includes opening and closing the connection.
        StoreDatabase db(store.path, StoreDatabase::Mode::ReadOnly, false);
        if (!ModelContainer::isSound(db)) state.SkipWithError("the store reads as damaged");
    }
}
BENCHMARK(BM_StoreIntegrityCheck)->Unit(benchmark::kMillisecond);

}  // namespace
