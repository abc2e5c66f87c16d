// Entry of the benchmarks: an offscreen Qt application around Google Benchmark.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/pelu-bench-XXXXXX"));
    // Set before QApplication and the benchmarks run, so Qt's standard paths lead into the
    // temporary root, which is removed when main returns.
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = root.filePath(QString::fromLatin1(var));
        QDir().mkpath(path);
        setenv(var, path.toUtf8().constData(), 1);
    }
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Takes the library's own flags out of argv; what is left over is reported as unrecognized and
    // ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
