// The pelu program with a copied text of one line of 2 MB, and of 48 MB: Space
// opens its detail popover at once, the program's main thread never stalls for long meanwhile,
// and a copy made while the popover opens is kept.
#include "Platform/Workspace/X11Workspace.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Capture/X11CaptureSupport.h"
#include "x11/Shell/PeluProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using shelltest::PeluProcess;

namespace {

constexpr char kTextShown[] = "已显示主面板";
constexpr char kTextHidden[] = "已隐藏主面板";
constexpr char kLongTextSaved[] = "✅ 文本内容已保存";

// The longest stretch for which a process's main thread was busy (running or
// waiting for a processor) without once going back to wait for events.
class MainThreadWatch {
public:
    explicit MainThreadWatch(qint64 pid) : path_(QStringLiteral("/proc/%1/stat").arg(pid).toStdString()) {
        thread_ = std::thread([this] { run(); });
    }
    ~MainThreadWatch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    qint64 longestBusyMs() const { return longest_.load(); }

private:
    void run() {
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> busySince;
        while (!done_) {
            char state = '?';
            if (FILE* file = std::fopen(path_.c_str(), "r")) {
                char buffer[512] = {};
                const size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
                std::fclose(file);
                const char* close = std::strrchr(buffer, ')');
                if (close && close + 2 < buffer + read) state = close[2];
            }
            const Clock::time_point now = Clock::now();
            if (state == 'R') {
                if (!busySince) busySince = now;
                const qint64 busy = std::chrono::duration_cast<std::chrono::milliseconds>(now - *busySince).count();
                if (busy > longest_) longest_ = busy;
            } else {
                busySince.reset();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::string path_;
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
    QElapsedTimer opening;
    opening.start();
    ASSERT_TRUE(pelutest::pressKeys(QStringLiteral("space")));
    ASSERT_TRUE(capturetest::copyWithXclip("copied while the popover opens"));
    // Generous for a loaded machine: the line took minutes before.
    ASSERT_TRUE(pelutest::waitUntil([&] { return visibleWindows(pelu.pid()) == 2; }, std::chrono::seconds(60)));
    const qint64 openedMs = opening.elapsed();
    ASSERT_TRUE(pelu.waitForLog(kLongTextSaved, 2, std::chrono::seconds(60))) << pelu.log().constData();
    watch.stop();
    EXPECT_LT(openedMs, 10000);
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
