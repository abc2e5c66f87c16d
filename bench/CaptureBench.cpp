// Capture figures on a real X server: the time from a copy in another X client
// (xclip) to the committed clip, over 200 copies 0.6 s apart, and how long the
// main thread is held up while a 20 MB text and a 4000x3000 PNG are captured.
//
// They need an X server and Qt's xcb platform, for example:
//   Xvfb :77 -screen 0 1440x900x24 &
//   DISPLAY=:77 QT_QPA_PLATFORM=xcb ./build/pelu_bench --benchmark_filter=Capture
// Elsewhere they skip.
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/DesktopBackend.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreChangeNotifier.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Succeeds only if xclip starts within 5 s and then ends within 30 s with exit code 0. The
// QProcess is local and its waitFor calls need no event loop, so this may run on the plain worker
// threads used below.
bool copyWithXclip(const QByteArray& data, const QString& target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-t"), target, QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000)) {
        return false;
    }
    xclip.write(data);
    // xclip reads its input to the end before it takes the selection. Without the close it would
    // keep waiting, and the wait below would run its full 30 s.
    xclip.closeWriteChannel();
    return xclip.waitForFinished(30000) && xclip.exitCode() == 0;
}

// A file store with the capture road wired as the service container does.
struct CaptureRoad {
    // Declared first and so destroyed last: the directory is removed only after the monitor, the
    // services and the container handle held here are gone.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/pelu-capture-bench-XXXXXX")};
    std::shared_ptr<ModelContainer> container = ModelContainer::openFile(folder.filePath(QStringLiteral("Pelu.store")));
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    std::shared_ptr<UsageStatsStorageService> usage = UsageStatsStorageService::create(container);
    ClipRecordQueries queries{container};
    // The monitor gets a plain pointer to this object, so it must stay declared before the monitor
    // to outlive it.
    IgnoreAppsService ignoreApps;
    ClipboardMonitor monitor;

    CaptureRoad() {
        monitor.setIgnoreAppsService(&ignoreApps);
        monitor.setClipRecordStorageService(clips);
        monitor.setUsageStatsStorageService(usage);
        // Comes last, so that the services are already set when monitoring begins.
        monitor.startMonitoring(0.5);
    }
};

// True means that the skip is already recorded in the state and the caller must return without
// entering its loop. Otherwise it also turns off the info messages of these log categories for the
// whole process, which keeps log writing out of the timings.
bool skipUnlessX11(benchmark::State& state) {
    if (!isRunningOnX11() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        state.SkipWithError("needs an X server (QT_QPA_PLATFORM=xcb) and xclip");
        return true;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.*.info=false\npelu.*.info=false"));
    return false;
}

// Nearest-rank percentile on a sorted copy, so the caller's order stays as it was. With 200
// values, p = 0.5 gives 0.5 * 199 + 0.5 = 100 and so index 100, p = 0.9 gives 179.6 and so index
// 179, and p = 1 gives index 199. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void BM_CaptureCopyToCommittedClip(benchmark::State& state) {
    if (skipUnlessX11(state)) {
        return;
    }
    const int copies = int(state.range(0));
    for (auto _ : state) {
        CaptureRoad road;
        // Both vectors get their full size here and -1 stands for "has not happened". The copier
        // thread writes only copiedAt and the main thread writes committedAt; copiedAt is read
        // only after the join.
        std::vector<qint64> copiedAt(copies, -1);
        std::vector<qint64> committedAt(copies, -1);
        QElapsedTimer clock;
        clock.start();
        // The connection ends when this object is destroyed. It is declared after the vectors, the
        // clock and the road, so it goes first and the handler cannot run on dead references.
        QObject context;
        QObject::connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, &context,
                         [&](const QList<QUuid>& ids) {
                             // Taken before the lookups, so that reading the rows back does not
                             // count as capture time.
                             const qint64 now = clock.nsecsElapsed();
                             for (const QUuid& id : ids) {
                                 const std::optional<ClipRecord> clip = road.queries.recordRow(id);
                                 const QString text = clip ? clip->text.value_or(QString()) : QString();
                                 bool ok = false;
                                 // The number at the end ties a clip to its copy: "bench copy 37"
                                 // gives "37" and so index 37. A text whose last word is no number
                                 // leaves ok false and is passed over.
                                 const int index = text.section(QLatin1Char(' '), -1).toInt(&ok);
                                 // The last condition keeps the first commit of a clip; later
                                 // commits of the same row do not move its time.
                                 if (ok && index >= 0 && index < copies && committedAt[index] < 0) {
                                     committedAt[index] = now;
                                 }
                             }
                         });
        std::atomic<bool> done{false};
        std::thread copier([&] {
            for (int i = 0; i < copies; ++i) {
                // Due times count from the start of the clock, not from the previous copy: copy 3
                // is due at 1.8 s however long copies 0 to 2 took, so delays do not add up.
                const qint64 due = qint64(i) * 600'000'000;
                while (clock.nsecsElapsed() < due) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // xclip ends once it owns the selection: that is the copy.
                copyWithXclip("bench copy " + QByteArray::number(i), QStringLiteral("UTF8_STRING"));
                copiedAt[i] = clock.nsecsElapsed();
            }
            done = true;
        });
        QEventLoop loop;
        QTimer poll;
        qint64 finishedAt = -1;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done && finishedAt < 0) {
                finishedAt = clock.nsecsElapsed();
            }
            // Leaves the last copies 1.5 s to be committed after the copier is done. What has not
            // arrived by then counts as missed.
            if (finishedAt >= 0 && clock.nsecsElapsed() - finishedAt > 1'500'000'000) {
                loop.quit();
            }
        });
        poll.start(20);
        loop.exec();
        // The thread has already set done, so this hardly waits. It is still required: destroying
        // a joinable std::thread ends the program.
        copier.join();

        std::vector<double> latencies;
        int missed = 0;
        for (int i = 0; i < copies; ++i) {
            // Missed copies stay out of the latencies, so the percentiles describe only the
            // captured ones and must be read together with the missed counter.
            if (committedAt[i] < 0 || copiedAt[i] < 0) {
                ++missed;
            } else {
                latencies.push_back(double(committedAt[i] - copiedAt[i]) / 1e6);
            }
        }
        state.counters["copies"] = copies;
        state.counters["missed"] = missed;
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p90_ms"] = percentile(latencies, 0.9);
        state.counters["max_ms"] = percentile(latencies, 1.0);
    }
}
// One pass takes about two minutes: the last copy is due at 199 * 0.6 = 119.4 s, and the grace
// period follows. The main thread mostly waits, so real time is measured rather than CPU time.
BENCHMARK(BM_CaptureCopyToCommittedClip)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Captures one large copy and reports the longest gap between ticks of a 5 ms
// timer on the main thread while it is read, stored and counted.
void captureLarge(benchmark::State& state, const QByteArray& data, const QString& target) {
    if (skipUnlessX11(state)) {
        return;
    }
    for (auto _ : state) {
        CaptureRoad road;
        QEventLoop settle;
        QTimer::singleShot(700, &settle, &QEventLoop::quit);  // the monitor's first poll has passed
        settle.exec();

        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        QTimer ticker;
        // Asks for millisecond accuracy, so that a gap comes from a busy thread rather than from
        // the tolerance of a coarse timer.
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            // A tick cannot be delivered while the thread is busy. With ticks at 100, 105 and 190
            // ms the longest gap is 85 ms, against about 5 ms on an idle thread.
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        std::atomic<qint64> copiedAt{-1};
        std::thread copier([&] {
            copyWithXclip(data, target);
            copiedAt = clock.nsecsElapsed();
        });
        qint64 committedAt = -1;
        QEventLoop loop;
        QObject::connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, &loop, [&] {
            if (committedAt < 0) {
                committedAt = clock.nsecsElapsed();
                loop.quit();
            }
        });
        // Ends the wait after 60 s if nothing is committed; committedAt then stays -1 and the
        // copy_to_commit_ms counter reports -1.
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        // Restarts the count just before the timer, so that the time spent setting up does not
        // show as the first gap.
        lastTick = clock.nsecsElapsed();
        ticker.start(5);
        loop.exec();
        ticker.stop();
        // Must come before copiedAt is read below: the commit can end the loop before the copier
        // has stored its time.
        copier.join();
        state.counters["main_thread_longest_gap_ms"] = double(longestGap) / 1e6;
        state.counters["copy_to_commit_ms"] = committedAt < 0 ? -1 : double(committedAt - copiedAt) / 1e6;
        state.counters["bytes"] = double(data.size());
    }
}

void BM_CaptureLargeText(benchmark::State& state) {
    QByteArray text;
    text.reserve(20 * 1024 * 1024);
    // Whole lines are added until 20 MiB is reached, so the text never ends inside a multi-byte
    // character and may run slightly over.
    while (text.size() < 20 * 1024 * 1024) {
        text += "The quick brown fox jumps over the lazy dog. Grüße, 你好, 🙂\n";
    }
    captureLarge(state, text, QStringLiteral("UTF8_STRING"));
}
BENCHMARK(BM_CaptureLargeText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureLargePng(benchmark::State& state) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same amount of data, on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores a pixel as one 32-bit QRgb, which is what makes this cast valid.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            // Smooth gradients with noise of 0 to 23 in red and green, which keeps the PNG from
            // shrinking to almost nothing. The mask wraps values past 255: at x = 3999 red is 249
            // + 23 = 272 at most, stored as 16.
            line[x] = qRgb((x / 16 + noise) & 0xff, (y / 12 + noise) & 0xff, ((x + y) / 28) & 0xff);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    captureLarge(state, png, QStringLiteral("image/png"));
}
BENCHMARK(BM_CaptureLargePng)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
