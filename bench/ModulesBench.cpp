// The modules loaded on first use: what the first clip HTML page in the
// detail popover costs when the web engine is not in the process yet, and
// what of the engine and the media libraries is mapped before and after;
// likewise what the network module adds to the first fetch.
//
// Run alone to see the cold first use, e.g.
//   ./build/pelu_bench --benchmark_filter=Modules
#include "Platform/Network/NetworkComponents.h"
#include "Platform/Network/NetworkModule.h"
#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Shared objects of this process whose path contains the text.
int mappedCount(const char* text) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return -1;
    }
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(text)) {
            paths.insert(line.mid(slash));
        }
    }
    return int(paths.size());
}

int threadsNamed(const QString& prefix) {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix)) {
            ++count;
        }
    }
    return count;
}

void BM_ModulesFirstClipHTMLPage(benchmark::State& state) {
    state.counters["webengine_mapped_before"] = mappedCount("libQt6WebEngineCore");
    state.counters["libav_mapped_before"] = mappedCount("libavcodec");
    state.counters["llvmpipe_threads_before"] = threadsNamed(QStringLiteral("llvmpipe"));
    const bool wasLoaded = WebEngineModule::isLoaded();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        WebEngineComponents* engine = WebEngineModule::components();
        if (!engine) {
            state.SkipWithError("the web engine module did not load");
            return;
        }
        const double loadMs = double(clock.nsecsElapsed()) / 1e6;
        QWidget window;
        window.resize(600, 400);
        QEventLoop loop;
        QWidget* view = engine->createClipHTMLView(QStringLiteral("<p>first page</p>"), std::nullopt, std::nullopt,
                                                   false, true, &window);
        QObject::connect(view, SIGNAL(loadFinished(bool)), &loop, SLOT(quit()));
        window.show();
        bool timedOut = false;
        QTimer::singleShot(60'000, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec();
        if (timedOut) {
            state.SkipWithError("the page did not load");
            return;
        }
        state.counters["module_load_ms"] = wasLoaded ? 0 : loadMs;
        state.counters["first_page_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["webengine_mapped_after"] = mappedCount("libQt6WebEngineCore");
    state.counters["llvmpipe_threads_after"] = threadsNamed(QStringLiteral("llvmpipe"));
}
BENCHMARK(BM_ModulesFirstClipHTMLPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The network module's load (Qt Network and what it drags in) and its first
// call, a look-up that needs no name server, before any fetch.
void BM_ModulesFirstNetworkUse(benchmark::State& state) {
    state.counters["qtnetwork_mapped_before"] = mappedCount("libQt6Network");
    state.counters["libproxy_mapped_before"] = mappedCount("libproxy");
    const bool wasLoaded = NetworkModule::isLoaded();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        NetworkComponents* network = NetworkModule::components();
        if (!network) {
            state.SkipWithError("the network module did not load");
            return;
        }
        const double loadMs = double(clock.nsecsElapsed()) / 1e6;
        if (network->resolve(QStringLiteral("127.0.0.1")).size() != 1) {
            state.SkipWithError("the look-up gave no address");
            return;
        }
        state.counters["module_load_ms"] = wasLoaded ? 0 : loadMs;
        state.counters["first_call_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["qtnetwork_mapped_after"] = mappedCount("libQt6Network");
    state.counters["libproxy_mapped_after"] = mappedCount("libproxy");
}
BENCHMARK(BM_ModulesFirstNetworkUse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
