// What one capture costs the main thread while the panel is on screen: a new
// clip arrives at the top of a grid of 200 clips of mixed kinds, and the
// grid takes the new list and repaints (the paint events are processed in
// the measured time, on the offscreen platform).
//
//  - BM_GridCaptureRepaint: the grid alone, handed the list with the new clip
//    (as the clip list hands it after a commit); the store's part is outside.
//  - BM_GridCapturePanel/shown:1: the whole panel (backdrop, bar, grid) as the
//    capture reaches it: the store's commit, the list's reload, the grid's
//    update and the repaint. /shown:0 is the same with the panel hidden: the
//    commit's handling, up to the list that is read when the panel appears
//    (or is asked for it, which the check of each capture does, untimed).
//
// The figure is the main thread's CPU time per capture. The counters tell, per
// capture, the process's CPU time over all its threads (Qt's raster engine
// hands large fills to the global thread pool, whose threads the main
// thread's figure does not see), the window's repaint passes, the paint events
// of all widgets and of the cards, the rectangles of the regions they paint
// (a region of more than one rectangle makes the raster engine fill span by
// span) and how many cells were configured. (Only what main's code has too is
// counted, so that the file builds on both for a comparison.)
#include "Services/Store/ClipRecordStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Cards/ClipCardView.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QThread>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int panelWidth = 1320;
constexpr int panelHeight = 360;
constexpr int historySize = 200;

// Counts the repaint passes of the window, the paint events of its widgets
// and those of the cards.
class CardPaintCounter : public QObject {
public:
    CardPaintCounter() { qApp->installEventFilter(this); }
    ~CardPaintCounter() override { qApp->removeEventFilter(this); }
    qint64 passes = 0;
    qint64 cards = 0;
    qint64 all = 0;
    qint64 regionRects = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            ++passes;
        } else if (event->type() == QEvent::Paint) {
            ++all;
            regionRects += static_cast<QPaintEvent*>(event)->region().rectCount();
            if (qobject_cast<ClipCardView*>(watched)) {
                ++cards;
            }
        }
        return false;
    }
};

// Texts, links, colours and rich texts in turn.
QString captureText(int i, QString* rich) {
    switch (i % 6) {
    case 0: return QStringLiteral("https://example.org/articles/%1?ref=clipboard").arg(i);
    case 1: return QStringLiteral("#%1").arg((i * 2654435761u) & 0xffffff, 6, 16, QLatin1Char('0'));
    case 2:
        *rich = QStringLiteral("<p><b>Heading %1</b></p><p>Some <i>formatted</i> text with a "
                               "<a href=\"https://example.org\">link</a>.</p>")
                    .arg(i);
        return QStringLiteral("Heading %1\nSome formatted text with a link.").arg(i);
    default: {
        QStringList lines;
        for (int l = 0; l < 1 + i % 9; ++l) {
            lines.append(QStringLiteral("Line %1 of clip %2, with some words to wrap on the card").arg(l).arg(i));
        }
        return lines.join(QLatin1Char('\n'));
    }
    }
}

struct Store {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    std::shared_ptr<ClipRecordQueries> queries = std::make_shared<ClipRecordQueries>(container);
    ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
    int next = 0;

    std::optional<QUuid> capture() {
        QString rich;
        const QString text = captureText(next++, &rich);
        QThread::usleep(1500);  // distinct capture times keep the order stable
        const auto result =
            clips->addCapturedText(source, text, rich.isEmpty() ? std::nullopt : std::optional<QString>(rich),
                                   rich.isEmpty() ? std::nullopt : std::optional<RichTextFormat>(RichTextFormat::html))
                .result();
        if (!result) {
            return std::nullopt;
        }
        return result->recordID;
    }
    void fill() {
        for (int i = 0; i < historySize; ++i) {
            capture();
        }
    }
};

void quietLogs() {
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.*.info=false\npelu.*.info=false"));
}

// Runs the event loop until `done` holds, then lets every paint that follows happen.
template <typename Done>
bool processUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (clock.elapsed() > 5000) {
            return false;
        }
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

// The counters of a capture figure, each per capture: the process's CPU
// time, the repaint passes, cards and paint events they painted, and the
// cells configured.
void reportPerCapture(benchmark::State& state, double processCpu, const CardPaintCounter& paints,
                      int cellsConfigured) {
    const double captures = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["process_cpu_ms"] = processCpu / captures;
    state.counters["repaint_passes"] = double(paints.passes) / captures;
    state.counters["cards_painted"] = double(paints.cards) / captures;
    state.counters["paint_events"] = double(paints.all) / captures;
    state.counters["paint_rects"] = double(paints.regionRects) / captures;
    state.counters["cells_configured"] = double(cellsConfigured) / captures;
}

void BM_GridCaptureRepaint(benchmark::State& state) {
    quietLogs();
    Store store;
    store.fill();
    AppState appState;
    ClipGridView grid;
    grid.setContext(&appState, store.queries);
    grid.resize(panelWidth, panelHeight);
    grid.show();
    QList<ClipRecord> records = store.queries->history();
    std::optional<QUuid> selected = records.isEmpty() ? std::nullopt : std::optional(records.first().id);
    auto configure = [&] {
        grid.configure(records, true, std::nullopt, records.size() > 14, QStringLiteral("BACK TO TOP"),
                       QStringLiteral("en"), selected, std::nullopt, std::nullopt, ColorScheme::light);
    };
    configure();
    processUntil([] { return true; });
    // The first captures fill the caches that every capture finds warm.
    for (int i = 0; i < 3; ++i) {
        store.capture();
        records = store.queries->history();
        configure();
        processUntil([] { return true; });
    }

    CardPaintCounter paints;
    const int configuresBefore = grid.cellConfigureCount();
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<QUuid> id = store.capture();
        records = store.queries->history();
        // The clip list keeps the selection on the first clip's freshest copy.
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        configure();
        processUntil([] { return true; });
        processCpu += processCpuMs() - cpuBefore;
        if (!id || grid.representedRecordIDs().value(0) != *id) {
            state.SkipWithError("the new clip is not the grid's first");
            break;
        }
    }
    reportPerCapture(state, processCpu, paints, grid.cellConfigureCount() - configuresBefore);
}
BENCHMARK(BM_GridCaptureRepaint)->Unit(benchmark::kMillisecond)->Iterations(150);

void BM_GridCapturePanel(benchmark::State& state) {
    quietLogs();
    const bool shown = state.range(0) != 0;
    Store store;
    store.fill();
    AppState appState;
    MainWindow panel(&appState, store.queries);
    ClipRecordListContentView* list = panel.listView()->contentView();
    list->setHorizontalCardCountOverride(5);
    list->setPanelDockEdge(PanelDockEdge::bottom);
    panel.resize(panelWidth, panelHeight);
    panel.show();
    processUntil([] { return true; });
    if (!shown) {
        panel.hide();
    }
    const ClipGridView* grid = list->findChild<ClipGridView*>();
    // The newest clip listed first, read as the list is asked for it (a hidden
    // panel reads then).
    auto listed = [&](const std::optional<QUuid>& id) {
        const QList<ClipRecord> records = list->displayedRecords();
        return id && !records.isEmpty() && records.first().id == *id &&
               (!shown || grid->representedRecordIDs().value(0) == *id);
    };
    for (int i = 0; i < 3; ++i) {
        const std::optional<QUuid> id = store.capture();
        processUntil([&] { return listed(id); });
    }

    CardPaintCounter paints;
    const int configuresBefore = grid->cellConfigureCount();
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<QUuid> id = store.capture();
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        const bool reached = id && (shown ? processUntil([&] { return grid->representedRecordIDs().value(0) == *id; })
                                          : processUntil([] { return true; }));
        processCpu += processCpuMs() - cpuBefore;
        if (!shown) {
            state.PauseTiming();
            const bool read = reached && listed(id);
            state.ResumeTiming();
            if (!read) {
                state.SkipWithError("the new clip is not the list's first");
                break;
            }
        } else if (!reached) {
            state.SkipWithError("the new clip did not reach the grid");
            break;
        }
    }
    reportPerCapture(state, processCpu, paints, grid->cellConfigureCount() - configuresBefore);
}
BENCHMARK(BM_GridCapturePanel)->ArgName("shown")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace
