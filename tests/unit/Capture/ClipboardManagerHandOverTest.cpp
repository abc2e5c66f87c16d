#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/SoundEffectService.h"
#include "support/TestFiles.h"
#include "unit/Capture/MonitoredCapture.h"

#include <gtest/gtest.h>

// When a program quits, the desktop's clipboard manager takes over what it
// copied. Only the manager bringing back the content captured last is passed
// over, and so is the manager bringing back what an ignored program copied;
// the user copying that content again, the manager bringing anything else,
// and another program bringing the same content are copies.
TEST(CaptureClipboardManager, TakingOverTheLastCaptureIsNoCopyButEverythingElseIs) {
    MonitoredCapture f;
    SoundEffectService sound;
    f.monitor.setSoundEffectService(&sound);
    constexpr quint32 manager = 0x900001;
    f.clipboard.setClipboardManager(manager);
    const quint32 editor = CaptureFixture::editor.window;
    const quint32 terminal = CaptureFixture::terminal.window;
    const ClipboardContent draft = CaptureFixture::text(QStringLiteral("draft"));
    const ClipboardContent rich = {{QStringLiteral("text/plain"), "draft"}, {QStringLiteral("text/html"), "<b>draft</b>"}};
    const ClipboardContent picture = {
        {QStringLiteral("image/png"), pelutest::encodedImage({12, 8}, QColor(200, 40, 40), "png")}};
    const ClipboardContent other = CaptureFixture::text(QStringLiteral("other"));
    const ClipboardContent secret = CaptureFixture::text(QStringLiteral("hunter2"));
    f.ignoreApps.addIgnoreApp(CaptureFixture::vault.identifier, CaptureFixture::vault.name);

    struct Step {
        const char* name;
        ClipboardContent content;
        quint32 owner;
        int clips;  // clips, copy events and copy sounds after the step
    };
    const Step steps[] = {
        {"the editor copies", draft, editor, 1},
        {"the editor quits, the manager takes it over", draft, manager, 1},
        {"the user copies the same text again", draft, editor, 2},
        {"that editor quits too", draft, manager, 2},
        {"the same words with a companion", rich, editor, 3},
        {"handed over with the companion", rich, manager, 3},
        {"the manager brings back an older content", draft, manager, 4},
        {"an image is copied", picture, terminal, 5},
        {"the image is handed over", picture, manager, 5},
        {"the manager brings other content", other, manager, 6},
        {"another program takes the same content", other, terminal, 7},
        {"an ignored program copies", secret, CaptureFixture::vault.window, 7},
        {"it quits, the manager takes it over", secret, manager, 7},
        {"the user copies those words elsewhere", secret, editor, 8},
    };
    f.monitor.startMonitoring(0.01);
    for (const Step& step : steps) {
        f.clipboard.setContent(step.content, step.owner);
        ASSERT_TRUE(f.handled()) << step.name;
        EXPECT_EQ(f.queries.historyCount(), step.clips) << step.name;
        EXPECT_EQ(f.usageEvents().size(), step.clips) << step.name;
        EXPECT_EQ(InMemorySoundPlayer::playRequests, step.clips) << step.name;
    }
}
