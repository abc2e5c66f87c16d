// The paste permission on a real X server: its answer is the XTEST
// extension, and the guide follows the settings application's window.
#include "PermissionFlow/DesktopSettings/SettingsNavigator.h"
#include "PermissionFlow/Tracking/SettingsWindowTracker.h"
#include "support/TrackedSettingsWindow.h"
#include "Platform/KeyEvents/X11KeyEventPoster.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using pelutest::waitUntil;

namespace {

TEST(PermissionFlowX11, WithoutXtestAPasteIsCopiedAndTheGuideOpens) {
    pelutest::XvfbServer bare;
    ASSERT_TRUE(bare.start(1024, 768, {QStringLiteral("-extension"), QStringLiteral("XTEST")}));
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", bare.display().toUtf8());
    X11KeyEventPoster withoutXtest;
    qputenv("DISPLAY", ownDisplay);
    X11KeyEventPoster withXtest;
    EXPECT_TRUE(withXtest.isAvailable());
    ASSERT_FALSE(withoutXtest.isAvailable());

    KeyEventPoster::setShared(&withoutXtest);
    int guides = 0;
    AccessibilityPermissionService service(
        PastePermissionAccess::live(), [] { return PastePermissionChoice::directPaste; }, [&] { ++guides; });
    EXPECT_EQ(service.requestPastePermissionChoice(), PastePermissionChoice::copyToClipboard);
    EXPECT_EQ(guides, 0);  // the guide says the clip was copied: it waits for the copy
    service.clipboardWritten(true);
    EXPECT_EQ(guides, 1);

    KeyEventPoster::setShared(&withXtest);
    int prompts = 0;
    AccessibilityPermissionService granted(PastePermissionAccess::live(), [&] {
        ++prompts;
        return PastePermissionChoice::dismissed;
    });
    EXPECT_EQ(granted.requestPastePermissionChoice(), PastePermissionChoice::directPaste);
    EXPECT_EQ(prompts, 0);
    KeyEventPoster::setShared(nullptr);
}

// The settings application runs though nothing installed it (as here, where
// no such program exists): its window is followed until it is killed.
TEST(PermissionFlowX11, TrackerFollowsTheSettingsWindowUntilItIsKilled) {
    QProcess standIn;
    standIn.start(pelutest::besideTests(QStringLiteral(PELU_SETTINGS_STANDIN)),
                  {QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("800"), QStringLiteral("500")});
    ASSERT_TRUE(standIn.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !SettingsNavigator().runningInstances().isEmpty(); }, std::chrono::seconds(60)));
    pelutest::TrackedSettingsWindow tracked;
    auto& [tracker, frames, ended] = tracked;
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(frames.last(), QRect(100, 123, 800, 500));

    standIn.write("move 300 200\n");
    ASSERT_TRUE(waitUntil([&] { return frames.last().topLeft() == QPoint(300, 203); }, std::chrono::seconds(60)));
    const int reports = frames.size();

    ::kill(pid_t(standIn.processId()), SIGKILL);
    standIn.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }, std::chrono::seconds(60)));
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_EQ(tracker.currentFrame(), std::nullopt);
    EXPECT_EQ(frames.size(), reports);
}

}  // namespace
