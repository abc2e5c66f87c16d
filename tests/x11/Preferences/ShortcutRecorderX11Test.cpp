// Recording a global shortcut on a real X server: while the recorder listens
// the old grab is lifted so the keys reach it; the new shortcut answers at once
// and the old one no longer; a combination another client holds is refused.
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Hotkeys/X11HotkeyBackend.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/CustomShortcutRow.h"
#include "Views/Preferences/ShortcutRecorder.h"
#include "support/ExternalCommand.h"
#include "support/OtherKeyClient.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

using pelutest::waitUntil;

namespace {

using pelutest::xdotool;

TEST(ShortcutRecorderX11, TheNewShortcutWorksAtOnceTheOldOneNoLongerAndAHeldOneIsRefused) {
    ASSERT_TRUE(X11HotkeyBackend::isAvailable());
    L10n::shared().setLanguage(QStringLiteral("en"));
    ShortcutRegistry registry(std::make_unique<X11HotkeyBackend>(), ShortcutRegistry::memoryStorage());
    int activations = 0;
    registry.onKeyDown(ShortcutName::activateApp(), [&] { ++activations; });

    // The default answers before anything is recorded.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));

    CustomShortcutRow row(QStringLiteral("Activate Pelu"), ShortcutName::activateApp(), &registry);
    row.resize(420, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    ShortcutRecorder* recorder = row.recorder();
    recorder->startRecording();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    const KeyCombination ctrlAltK(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return registry.shortcut(ShortcutName::activateApp()) == ctrlAltK; }));
    EXPECT_EQ(activations, 1);  // recording did not fire the handler

    // The old one is free again: pressing it does nothing. The new one (pressed
    // after it, so its answer proves the old one's press was handled) works.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(waitUntil([&] { return activations >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 2);

    // Another client holds Ctrl+Alt+J.
    pelutest::OtherKeyClient other;
    ASSERT_TRUE(other.connected());
    ASSERT_EQ(other.grab(XK_j, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 0);
    recorder->startRecording();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    ASSERT_TRUE(waitUntil([&] { return !recorder->isRecording(); }));
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), ctrlAltK);
    EXPECT_TRUE(row.message().contains(QStringLiteral("another application")));
    // The kept shortcut is grabbed again: the other client cannot take it.
    EXPECT_EQ(other.grab(XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), XCB_ACCESS);
    L10n::shared().setLanguage(QStringLiteral("system"));
}

}  // namespace
