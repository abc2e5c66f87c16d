// The shortcut recorder and the Shortcuts pane over a registry with a fake backend.
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/CustomShortcutRow.h"
#include "Views/Preferences/PreferencesShortcutsView.h"
#include "Views/Preferences/ShortcutRecorder.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends synthetic key events to the recorder widget and the Shortcuts pane, then checks both what
// the registry stores and what its fake backend holds. In the fixture a handler for activateApp is
// registered before each test, so Super+Shift+V starts out grabbed and presses can be counted in
// activations. The language is process-wide state, so SetUp fixes it to English for the text
// comparisons and TearDown puts it back to "system". The suspension test builds its own registry,
// because there the refusal must be in place before a handler is registered.
struct RecorderFixture : ::testing::Test {
    // The registry takes ownership through the unique_ptr below; this raw pointer is for
    // inspection and must not be deleted. It has to stay declared before registry, because members
    // are initialised in declaration order.
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    // Must equal the default of activateApp: the tests expect it from a registry in which nothing
    // has been set.
    const KeyCombination superShiftV{Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier};
    const KeyCombination ctrlAltK{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier};
    int activations = 0;

    void SetUp() override {
        L10n::shared().setLanguage(QStringLiteral("en"));
        registry.onKeyDown(ShortcutName::activateApp(), [this] { ++activations; });
    }
    void TearDown() override { L10n::shared().setLanguage(QStringLiteral("system")); }
};

TEST_F(RecorderFixture, RecordsAKeyAndTheNewShortcutWorksAtOnce) {
    ShortcutRecorder recorder(ShortcutName::activateApp(), &registry);
    EXPECT_EQ(recorder.displayedText(), ShortcutRecorder::displayText(superShiftV));
    recorder.startRecording();
    EXPECT_TRUE(backend->grabbed.isEmpty());  // suspended: every key reaches the recorder
    QTest::keyClick(&recorder, Qt::Key_Control, Qt::ControlModifier);  // a bare modifier keeps it listening
    QTest::keyClick(&recorder, Qt::Key_K);                             // a plain letter needs a modifier
    EXPECT_TRUE(recorder.isRecording());
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), ctrlAltK);
    // The first press finds no grab and leaves activations at 0, the second runs the handler, so
    // the final count of 1 covers both.
    EXPECT_FALSE(backend->press(superShiftV));  // the old one no longer
    EXPECT_TRUE(backend->press(ctrlAltK));      // the new one at once
    EXPECT_EQ(activations, 1);
}

TEST_F(RecorderFixture, EscapeCancelsAndBackspaceClears) {
    ShortcutRecorder recorder(ShortcutName::activateApp(), &registry);
    recorder.startRecording();
    EXPECT_EQ(recorder.displayedText(), QStringLiteral("Type Shortcut"));
    QTest::keyClick(&recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), superShiftV);
    EXPECT_TRUE(backend->grabbed.contains(superShiftV));  // grabs are back

    recorder.startRecording();
    QTest::keyClick(&recorder, Qt::Key_Backspace);
    EXPECT_FALSE(recorder.isRecording());
    // Clearing is stored as "no shortcut" and does not fall back to the default. As activateApp is
    // the one name with a handler here, nothing stays grabbed.
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), std::nullopt);
    EXPECT_EQ(recorder.displayedText(), QStringLiteral("Record Shortcut"));
    EXPECT_TRUE(backend->grabbed.isEmpty());
}

TEST_F(RecorderFixture, ACombinationAnotherClientHoldsIsRefusedAndTheOldOneKept) {
    // Has to precede the recording, since the refusal is met when the new combination is tried.
    backend->refused.append(ctrlAltK);
    CustomShortcutRow row(QStringLiteral("Activate Pelu"), ShortcutName::activateApp(), &registry);
    row.recorder()->startRecording();
    QTest::keyClick(row.recorder(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(row.recorder()->isRecording());
    // The refused attempt must neither overwrite the stored value nor lose the old grab, hence the
    // press as well as the comparison.
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), superShiftV);
    EXPECT_TRUE(backend->press(superShiftV));
    EXPECT_EQ(row.message(), ShortcutRecorder::displayText(ctrlAltK) +
                                 QStringLiteral(" is already used by another application"));
    // A later good recording hides the message.
    row.recorder()->startRecording();
    // Ctrl+Alt+K is still on the refused list, so the good recording needs another key.
    QTest::keyClick(row.recorder(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(row.message().isEmpty());
}

TEST_F(RecorderFixture, ThePaneShowsTheFourShortcutsAndResetsThem) {
    PreferencesShortcutsView pane(&registry);
    ASSERT_EQ(pane.rows().size(), 4);
    QStringList storageKeys;
    for (CustomShortcutRow* row : pane.rows()) {
        storageKeys.append(row->recorder()->name().storageKey);
    }
    EXPECT_EQ(storageKeys, (QStringList{"activateApp", "pickColorFromScreen", "nextSpace", "previousSpace"}));
    // One shortcut is changed and one is cleared, so the reset has to undo both kinds of edit.
    registry.setShortcut(ShortcutName::activateApp(), ctrlAltK);
    registry.setShortcut(ShortcutName::selectNextSpace(), std::nullopt);
    pane.resetButton()->click();
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), superShiftV);
    // The reset must renew the grab too, not just the stored value.
    EXPECT_TRUE(backend->press(superShiftV));
    EXPECT_EQ(registry.shortcut(ShortcutName::selectNextSpace()), ShortcutName::selectNextSpace().defaultShortcut);
}

TEST(ShortcutRecorderSuspension, ListeningDoesNotReportAHeldShortcutAgain) {
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    const KeyCombination superShiftV{Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier};
    // Refused before the registry exists, so the attempt made by onKeyDown already fails and gives
    // the first report.
    backend->refused.append(superShiftV);
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    int reports = 0;
    QObject::connect(&registry, &ShortcutRegistry::shortcutUnavailable, [&] { ++reports; });
    registry.onKeyDown(ShortcutName::activateApp(), [] {});
    EXPECT_EQ(reports, 1);
    // The recorder edits a different shortcut, yet listening suspends all grabs and cancelling
    // takes them again. Super+Shift+V is thus refused a second time, which must not be reported
    // anew while it stays listed as unavailable.
    ShortcutRecorder recorder(ShortcutName::pickColorFromScreen(), &registry);
    recorder.startRecording();
    recorder.cancelRecording();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(registry.unavailableShortcuts(), QList<KeyCombination>{superShiftV});
}

TEST(ShortcutRecorderText, KeysUseTheDesktopNamesWithSuper) {
    EXPECT_TRUE(ShortcutRecorder::displayText(KeyCombination(Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier))
                    .contains(QStringLiteral("Super")));
    EXPECT_TRUE(ShortcutRecorder::isAcceptable(KeyCombination(Qt::Key_F5, Qt::NoModifier)));
    // Shift with a letter is ordinary typing of a capital, so Shift alone does not count as a
    // modifier here, while a function key needs none.
    EXPECT_FALSE(ShortcutRecorder::isAcceptable(KeyCombination(Qt::Key_A, Qt::ShiftModifier)));
}

}  // namespace
