// Shell figures: start to tray-ready over a 100,000-clip store, global hot key
// to panel on screen, and the idle cost (CPU and memory) with the panel hidden.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "main/BenchClips.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kStoreClips = 100'000;

// A store file of 100,000 text clips, made once.
struct LargeShellStore {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/pelu-shell-bench-XXXXXX")};
    QString path = folder.filePath(QStringLiteral("Pelu.store"));

    LargeShellStore() {
        BenchClips::writeStore(path, kStoreClips, QDateTime::currentDateTimeUtc().addDays(-200), [](int i) {
            ClipRecord record = ClipRecord::create(ClipRecordType::text);
            record.text = QStringLiteral("clip number %1 with some ordinary text").arg(i);
            record.textCount = record.text->size();
            record.sourceApp = QStringLiteral("Editor");
            return record;
        });
    }

    static LargeShellStore& shared() {
        static LargeShellStore store;
        return store;
    }
};

// A returning user: sample data seeded, the daily sweep done.
void prepareSettings() {
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.*=false"));
    SettingsStore::shared().setValue(SettingsKeys::hasSeededSampleData, true);
    SettingsStore::shared().setValue(SettingsKeys::lastHistoryCleanupAt,
                                     std::optional<QDateTime>(QDateTime::currentDateTimeUtc()));
}

struct Harness {
    FakeLoginItem loginItem;
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};

    Harness() {
        LoginItem::setShared(&loginItem);
        ShortcutRegistry::setShared(&registry);
    }
    ~Harness() {
        ShortcutRegistry::setShared(nullptr);
        LoginItem::setShared(nullptr);
    }
};

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

void BM_ShellStartToTrayReady100kClips(benchmark::State& state) {
    prepareSettings();
    const QString path = LargeShellStore::shared().path;
    Harness harness;
    for (auto _ : state) {
        // From opening the store to the tray item being up.
        auto app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::openFile(path));
        app->appLifecycle()->applicationDidFinishLaunching();
        if (!Services::shared()->trayService->trayItem()) {
            state.SkipWithError("the tray item did not come up");
        }
        state.PauseTiming();
        app->appLifecycle()->applicationWillTerminate();
        app.reset();
        drain();
        state.ResumeTiming();
    }
    state.counters["clips"] = kStoreClips;
}
BENCHMARK(BM_ShellStartToTrayReady100kClips)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ShellHotkeyToPanelMapped(benchmark::State& state) {
    prepareSettings();
    Harness harness;
    harness.loginItem.fromLoginItem = true;  // starts hidden
    PeluApp app(QStringList{QStringLiteral("pelu")}, ModelContainer::openFile(LargeShellStore::shared().path));
    app.appLifecycle()->applicationDidFinishLaunching();
    MainWindowManager& manager = *Services::shared()->mainWindowManager;
    const KeyCombination activate = *harness.registry.shortcut(ShortcutName::activateApp());
    for (auto _ : state) {
        harness.backend->press(activate);
        // The handler runs on the next turn of the event loop.
        // Mapped: the window system has exposed the panel.
        while (!(manager.window()->isVisible() && manager.window()->windowHandle() &&
                 manager.window()->windowHandle()->isExposed())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        state.PauseTiming();
        manager.hide(false, true);
        drain();
        state.ResumeTiming();
    }
    app.appLifecycle()->applicationWillTerminate();
}
BENCHMARK(BM_ShellHotkeyToPanelMapped)->Unit(benchmark::kMicrosecond)->Iterations(50);

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Runs the event loop for a few seconds with everything started and the panel
// hidden; reports the share of one core used and the resident memory.
void BM_ShellIdleWithPanelHidden(benchmark::State& state) {
    prepareSettings();
    Harness harness;
    PeluApp app(QStringList{QStringLiteral("pelu")}, ModelContainer::openFile(LargeShellStore::shared().path));
    app.appLifecycle()->applicationDidFinishLaunching();
    Services::shared()->mainWindowManager->hide(false, true);
    QDeadlineTimer settle(1000);
    while (!settle.hasExpired()) {
        drain();
    }
    double cpuShare = 0;
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        cpuShare = (cpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent_of_core"] = cpuShare * 100.0;
    state.counters["rss_MiB"] = residentMiB();
    app.appLifecycle()->applicationWillTerminate();
}
BENCHMARK(BM_ShellIdleWithPanelHidden)->Unit(benchmark::kSecond)->Iterations(1);


// Wake-ups of each thread of this process: voluntary and involuntary context
// switches, by thread name.
QMap<QString, qint64> threadWakeups() {
    QMap<QString, qint64> wakeups;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;  // the thread ended
        }
        QString name;
        qint64 switches = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) {
                name = QString::fromUtf8(line.mid(5).trimmed());
            } else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        wakeups[name + QLatin1Char('/') + tid] = switches;
    }
    return wakeups;
}

// Counts the wake-ups of every thread over 10 s with everything started and
// the panel hidden. Run it on an X server (QT_QPA_PLATFORM=xcb): the X11
// clipboard reports its changes and nothing should run at all (2 wake-ups of
// the main thread: the measuring loop's). Offscreen, the in-memory clipboard
// is polled twice a second instead.
void BM_ShellIdleWakeupsPanelHidden(benchmark::State& state) {
    prepareSettings();
    Harness harness;
    harness.loginItem.fromLoginItem = true;  // starts hidden
    PeluApp app(QStringList{QStringLiteral("pelu")}, ModelContainer::openFile(LargeShellStore::shared().path));
    app.appLifecycle()->applicationDidFinishLaunching();
    Services::shared()->mainWindowManager->hide(false, true);
    QDeadlineTimer settle(3000);
    while (!settle.hasExpired()) {
        drain();
    }
    const QString mainThread = QStringLiteral("/") + QString::number(QCoreApplication::applicationPid());
    for (auto _ : state) {
        const QMap<QString, qint64> before = threadWakeups();
        QEventLoop loop;
        QTimer::singleShot(10'000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        const QMap<QString, qint64> after = threadWakeups();
        qint64 total = 0;
        qint64 main = 0;
        qint64 others = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const qint64 delta = it.value() - before.value(it.key(), 0);
            total += delta;
            if (it.key().endsWith(mainThread)) {
                main = delta;
            } else if (delta > 0) {
                ++others;
                state.counters["wakeups_" + it.key().section(QLatin1Char('/'), 0, 0).toStdString()] += delta;
            }
        }
        // The measuring loop's own timer adds one wake-up of the main thread.
        state.counters["wakeups_total"] = double(total);
        state.counters["wakeups_main_thread"] = double(main);
        state.counters["threads_awake_besides_main"] = double(others);
        state.counters["threads"] = double(after.size());
    }
    app.appLifecycle()->applicationWillTerminate();
}
BENCHMARK(BM_ShellIdleWakeupsPanelHidden)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
