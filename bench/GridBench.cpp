// Clip list figures: the in-memory search over 100,000 clips (a new text, and
// the cached result of the same text), and applying a list of 10,000 ids that
// differs by one insertion.
#include "main/BenchClips.h"
#include "Utils/ClipRecordSearchResultCache.h"
#include "Views/Grid/ClipGridDataSource.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// 100,000 clips of a few dozen words each; every tenth is a link with a title.
const QList<ClipRecord>& largeHistory() {
    static const QList<ClipRecord> records = [] {
        QList<ClipRecord> list;
        list.reserve(100'000);
        QRandomGenerator random(42);
        for (int i = 0; i < 100'000; ++i) {
            ClipRecord record = BenchClips::textClip(random, i);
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

// Each text of the history's search figures (HistoryBench) on its own, a new
// text each time.
const QString eachText[] = {QStringLiteral("resume"), QStringLiteral("MULLER"), QStringLiteral("cafe report"),
                            QStringLiteral("zzz"), QStringLiteral("€4"), QStringLiteral("report report report"),
                            QStringLiteral("q€"), QStringLiteral("e"), QStringLiteral("7"), QStringLiteral("z"),
                            QStringLiteral("77"), QStringLiteral("日")};
void BM_GridSearch100kEachText(benchmark::State& state) {
    ClipRecordSearchResultCache cache;
    cache.records(QStringLiteral("warm"), largeHistory());
    const QString& text = eachText[state.range(0)];
    for (auto _ : state) {
        cache.removeAll();
        benchmark::DoNotOptimize(cache.records(text, largeHistory()));
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_GridSearch100kEachText)->DenseRange(0, int(std::size(eachText)) - 1)->Unit(benchmark::kMillisecond);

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
    ClipGridDataSource source;
    source.apply(ids);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.apply(flip ? ids : withNew));
        flip = !flip;
    }
}
BENCHMARK(BM_GridApply10kOneInsertion)->Unit(benchmark::kMicrosecond);

}  // namespace

// One frame of a scroll through a full panel of cards (1,320 x 360, five
// cards across): move the offset by 24 points, lay the cells out, paint.
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Grid/ClipGridView.h"

#include <QImage>
#include <QPainter>

namespace {

// A grid of the panel's size (1,320 x 360) over the store's history, on screen.
struct ShownGrid {
    std::shared_ptr<ClipRecordQueries> queries;
    AppState appState;
    ClipGridView grid;
    QList<ClipRecord> records;

    explicit ShownGrid(const std::shared_ptr<ModelContainer>& container)
        : queries(std::make_shared<ClipRecordQueries>(container)) {
        grid.setContext(&appState, queries);
        grid.resize(1320, 360);
        grid.show();
        records = queries->history();
    }
    // Lists these clips, nothing selected, in the light scheme.
    void show(const QList<ClipRecord>& list) {
        grid.configure(list, true, std::nullopt, true, QStringLiteral("BACK TO TOP"), QStringLiteral("en"),
                       std::nullopt, std::nullopt, std::nullopt, ColorScheme::light);
    }
};

void BM_GridPaintScrollFrame(benchmark::State& state) {
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    const ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
    for (int i = 0; i < 60; ++i) {
        QStringList lines;
        for (int l = 0; l < 1 + i % 12; ++l) lines.append(QStringLiteral("Line %1 of clip %2 with some text").arg(l).arg(i));
        clips->addText(source, lines.join(QLatin1Char('\n')), false).waitForFinished();
    }
    ShownGrid shown(container);
    ClipGridView& grid = shown.grid;
    shown.show(shown.records);
    QImage frame(grid.size(), QImage::Format_ARGB32_Premultiplied);
    const int maxOffset = grid.documentHeight() - 360;
    // Every card has been drawn once: the figure is the steady scrolling cost.
    for (int y = 0; y <= maxOffset; y += 24) {
        grid.setContentOffset(y, false);
        grid.render(&frame);
    }
    int offset = 0;
    for (auto _ : state) {
        offset = (offset + 24) % std::max(1, maxOffset);
        grid.setContentOffset(offset, false);
        frame.fill(Qt::transparent);
        grid.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_GridPaintScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// One frame of a scroll through image cards that were never shown before: a
// panel of 1,320 x 360 (five cards across) moving 24 points a frame at 60
// frames a second. The time is the main thread's work of the frame: laying
// the cells out (with whatever images it reads and decodes itself) and
// painting. Between frames the event loop runs until the frame's 16.7 ms are
// over, as on a screen, while background decodes go on. After each pass
// through the list every decoded image and card is dropped, so every pass
// starts cold. Counters: the slowest frame, and the share of frames that
// overran 16.7 ms.
#include "Models/ImageInput.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Views/Cards/ClipCardSnapshotCache.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

void BM_GridScrollImageCardsFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr auto framePeriod = std::chrono::microseconds(16'667);
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    const ClipRecordSource source{QStringLiteral("Viewer"), QStringLiteral("org.example.viewer")};
    for (int i = 0; i < 120; ++i) {
        clips->addImage(source, ImageInput::fromData(BenchClips::photo(i, 912, 656, 90))).waitForFinished();
    }
    ShownGrid shown(container);
    ClipGridView& grid = shown.grid;
    const QList<ClipRecord>& records = shown.records;
    auto show = [&](const QList<ClipRecord>& list) { shown.show(list); };
    QImage frame(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // A cold pass: no cell, no card, no decoded image; the top rows drawn.
    auto startPass = [&] {
        ImageRenderCache::shared().waitForPrefetches();
        show({});
        ImageRenderCache::shared().cache().removeAll();
        ClipCardSnapshotCache::shared().cache().removeAll();
        grid.setContentOffset(0, false);
        show(records);
        grid.render(&frame);
        QCoreApplication::processEvents();
    };
    startPass();
    const int maxOffset = grid.documentHeight() - 360;
    int offset = 0;
    double slowest = 0;
    qint64 frames = 0;
    qint64 overran = 0;
    for (auto _ : state) {
        if (offset + 24 > maxOffset) {
            startPass();
            offset = 0;
        }
        offset += 24;
        const Clock::time_point start = Clock::now();
        grid.setContentOffset(offset, false);
        frame.fill(Qt::transparent);
        grid.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        const std::chrono::duration<double> spent = Clock::now() - start;
        state.SetIterationTime(spent.count());
        slowest = std::max(slowest, spent.count());
        ++frames;
        overran += spent > framePeriod ? 1 : 0;
        // The rest of the frame.
        QCoreApplication::processEvents();
        std::this_thread::sleep_until(start + framePeriod);
    }
    ImageRenderCache::shared().waitForPrefetches();
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["overran"] = frames > 0 ? double(overran) / double(frames) : 0;
}
BENCHMARK(BM_GridScrollImageCardsFrame)->UseManualTime()->Iterations(480)->Unit(benchmark::kMillisecond);

}  // namespace
