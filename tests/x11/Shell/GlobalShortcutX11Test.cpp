// The global shortcut in the running program, pressed from another client
// as a hand does: every press toggles the panel, whether the panel has the
// keyboard or not, with a window manager or without one; a key held down
// toggles once.
#include "Platform/Workspace/X11Workspace.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "support/WindowManagerCheck.h"
#include "x11/Shell/PeluProcess.h"

#include <gtest/gtest.h>

using shelltest::PeluProcess;
using pelutest::pressKeys;

namespace {

constexpr char kShortcutShown[] = "👁️ 已显示主面板";
constexpr char kShortcutHidden[] = "🙈 已隐藏主面板";
constexpr char kTriggered[] = "⌨️ Activate Pelu shortcut triggered";

struct GlobalShortcutPresses : ::testing::TestWithParam<bool> {
    pelutest::BackgroundProgram windowManager;

    void SetUp() override {
        ASSERT_TRUE(PeluProcess::isBuilt())
            << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
        // A key held down repeats here, as on a user's keyboard.
        ASSERT_TRUE(pelutest::setKeyRepeat(true));
        if (GetParam()) {
            ASSERT_TRUE(pelutest::startOpenbox(windowManager));
            X11Workspace workspace;
            ASSERT_TRUE(pelutest::waitUntil([&] { return workspace.hasWindowManager(); },
                                            std::chrono::seconds(60)));
        }
    }
    void TearDown() override { pelutest::setKeyRepeat(false); }
};

TEST_P(GlobalShortcutPresses, EveryPressTogglesThePanelAndAHeldKeyTogglesOnce) {
    PeluProcess pelu;
    ASSERT_TRUE(pelu.start());
    // A fresh start shows the panel, which takes the keyboard.
    ASSERT_TRUE(pelu.waitForLog("Installed local click monitor")) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog(kShortcutShown)) << pelu.log().constData();

    // Hide, show, hide, show: each press waits for the toggle before it.
    const QString keys = QStringLiteral("super+shift+v");
    for (int press = 1; press <= 4; ++press) {
        ASSERT_TRUE(pressKeys(keys));
        const bool toggled = press % 2 == 1 ? pelu.waitForLog(kShortcutHidden, (press + 1) / 2)
                                            : pelu.waitForLog(kShortcutShown, 1 + press / 2);
        EXPECT_TRUE(toggled) << "press " << press << "\n" << pelu.log().constData();
    }
    EXPECT_EQ(pelu.count(kTriggered), 4);

    // Held past the keyboard's repeat delay: one toggle (hide). The next
    // short press is the barrier that shows no repeat slipped through.
    ASSERT_TRUE(pressKeys(keys, 1.5));
    ASSERT_TRUE(pressKeys(keys));
    ASSERT_TRUE(pelu.waitForLog(kShortcutShown, 4)) << pelu.log().constData();
    EXPECT_EQ(pelu.count(kTriggered), 6);
    EXPECT_EQ(pelu.count(kShortcutHidden), 3);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, GlobalShortcutPresses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("BareServer");
                         });

}  // namespace
