// The pelu program with a copied text of one line of 2 MB, and of 48 MB: Space
// opens its detail popover without its main thread ever working long at a stretch,
// and a copy made while the popover opens is kept.
#include "Platform/Workspace/X11Workspace.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using shelltest::PeluProcess;

namespace {

constexpr char kTextShown[] = "已显示主面板";
constexpr char kTextHidden[] = "已隐藏主面板";
constexpr char kLongTextSaved[] = "✅ 文本内容已保存";

// The most processor time a process's main thread used without once going
// back to wait (for events, or for anything else). Each wait is a voluntary
// switch of the thread, which the kernel counts; the time on a processor
// between two counts is one busy stretch. Neither a loaded machine, whose
// processors the thread waits for, nor a watcher that runs late changes it.
class MainThreadWatch {
public:
    explicit MainThreadWatch(qint64 pid)
        : task_(QStringLiteral("/proc/%1/task/%1/").arg(pid).toStdString()) {
        thread_ = std::thread([this] { run(); });
    }
    ~MainThreadWatch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    qint64 longestBusyMs() const { return longest_.load(); }

private:
    static std::string read(const std::string& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
            std::fclose(file);
        }
        return text;
    }
    // Nanoseconds the thread has been on a processor; -1 once it is gone.
    qint64 onProcessorNs() const {
        const std::string text = read(task_ + "schedstat");
        return text.empty() ? -1 : std::strtoll(text.c_str(), nullptr, 10);
    }
    qint64 voluntarySwitches() const {
        const std::string text = read(task_ + "status");
        const size_t at = text.find("voluntary_ctxt_switches:");
        return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + 24, nullptr, 10);
    }
    void run() {
        qint64 switches = voluntarySwitches();
        qint64 stretchStart = onProcessorNs();
        while (!done_ && switches >= 0 && stretchStart >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The switches read before the time: a wait counted after it
            // starts the next stretch with the time it had then.
            const qint64 nowSwitches = voluntarySwitches();
            const qint64 now = onProcessorNs();
            if (nowSwitches < 0 || now < 0) break;
            if (nowSwitches != switches) {
                switches = nowSwitches;
                stretchStart = now;
                continue;
            }
            const qint64 busyMs = (now - stretchStart) / 1'000'000;
            if (busyMs > longest_) longest_ = busyMs;
        }
    }

    std::string task_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<qint64> longest_{0};
};

// Windows of the process that are on screen.
int visibleWindows(qint64 pid) {
    const pelutest::CommandResult found = pelutest::runCommand(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid)});
    return int(found.output.trimmed().isEmpty() ? 0 : found.output.trimmed().split('\n').size());
}


// Copies one line of `bytes` into a fresh pelu, selects it and presses Space:
// the popover opens, and a copy made meanwhile is kept.
void spaceOpensThePopoverOfALine(qsizetype bytes) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    X11Workspace workspace;
    ASSERT_TRUE(pelutest::waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(20)));

    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config/com.bramblewick.pelu"));
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"hasSeededSampleData": true})");  // no example clips
    settings.close();

    PeluProcess pelu;
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start());
    ASSERT_TRUE(pelu.waitForLog(kTextShown)) << pelu.log().constData();

    // One line without a space: the slowest text there is to wrap.
    ASSERT_TRUE(capturetest::copyWithXclip(QByteArray(bytes, 'x')));
    ASSERT_TRUE(pelu.waitForLog(kLongTextSaved, 1, std::chrono::seconds(240))) << pelu.log().constData();
    // Shown again, the panel selects the newest clip.
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog(kTextHidden)) << pelu.log().constData();
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog(kTextShown, 2)) << pelu.log().constData();
    ASSERT_TRUE(pelutest::waitUntil([&] { return visibleWindows(pelu.pid()) == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(pelu.waitForKeyboard()) << "the panel never took the keyboard";

    MainThreadWatch watch(pelu.pid());
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(capturetest::copyWithXclip("copied while the popover opens"));
    // The bounds only catch a hang; how soon it opens is the main thread's
    // processor time below, which a loaded machine does not stretch.
    ASSERT_TRUE(pelutest::waitUntil([&] { return visibleWindows(pelu.pid()) == 2; }, std::chrono::seconds(240)));
    ASSERT_TRUE(pelu.waitForLog(kLongTextSaved, 2, std::chrono::seconds(240))) << pelu.log().constData();
    watch.stop();
    // Reading or laying out the whole line took it ten seconds and more.
    EXPECT_LT(watch.longestBusyMs(), 3000);

    pelu.stop();
    ASSERT_FALSE(pelu.running());
    EXPECT_EQ(pelu.exitCode(), 0);
}

}  // namespace

TEST(DetailLongTextProgram, SpaceOnATwoMegabyteLineOpensThePopoverAtOnce) { spaceOpensThePopoverOfALine(2'000'000); }

// The popover reads only the beginning of the clip: reading all of such a
// clip held the main thread for ten seconds and more.
TEST(DetailLongTextProgram, SpaceOnAFortyEightMegabyteLineOpensThePopoverAtOnce) {
    spaceOpensThePopoverOfALine(48'000'000);
}
