/*
 * Times building one QString from a literal, kept alive by DoNotOptimize.
 */
#include <QString>
#include <benchmark/benchmark.h>

static void BM_QStringBuild(benchmark::State& state) {
    for (auto _ : state) {
        QString s = QStringLiteral("pelu");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_QStringBuild);
