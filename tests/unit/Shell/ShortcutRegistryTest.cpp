/*
 * Checks how named shortcuts become key grabs, with a fake backend that records grabs and plays
 * key presses, so no window system is involved. The fixture hands the backend to a registry with
 * in-memory storage and publishes that registry as the shared one. Tests then register handlers or
 * change shortcuts on the registry and read the effect from the backend's grabbed set, from
 * press() and from handler counters. Separate tests cover the conversion of key events, portable
 * text and X11 key codes, which need no registry.
 */
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Hotkeys/X11HotkeyBackend.h"
#include "Views/Shell/GlobalShortcutsService.h"

#include <QAction>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

struct RegistryFixture : ::testing::Test {
    // The registry's unique_ptr owns this object; the raw pointer is only a view for the tests. It
    // must be declared before registry, because members are initialised in order and the
    // registry's initialiser reads it.
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    const KeyCombination superShiftV{Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier};
    const KeyCombination superAltP{Qt::Key_P, Qt::MetaModifier | Qt::AltModifier};

    // GlobalShortcutsService is built without a registry argument, so the test that uses it
    // depends on this shared pointer.
    void SetUp() override { ShortcutRegistry::setShared(&registry); }
    // Runs before the fixture's members are destroyed, so the shared pointer never outlives the
    // registry it points to.
    void TearDown() override { ShortcutRegistry::setShared(nullptr); }
};

TEST_F(RegistryFixture, DefaultsUseSuperForTheGlobalShortcutsAndControlInThePanel) {
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), superShiftV);
    EXPECT_EQ(registry.shortcut(ShortcutName::pickColorFromScreen()), superAltP);
    EXPECT_EQ(registry.shortcut(ShortcutName::selectNextSpace()), KeyCombination(Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(registry.shortcut(ShortcutName::selectPreviousSpace()), KeyCombination(Qt::Key_Left, Qt::ControlModifier));
}

// A default shortcut alone takes no key from the system. The grab comes with the first handler, so
// the second combination stays free here.
TEST_F(RegistryFixture, HandlersGrabTheirKeysAndFire) {
    int activations = 0;
    registry.onKeyDown(ShortcutName::activateApp(), [&] { ++activations; });
    EXPECT_TRUE(backend->grabbed.contains(superShiftV));
    EXPECT_FALSE(backend->grabbed.contains(superAltP));  // no handler, no grab
    EXPECT_TRUE(backend->press(superShiftV));
    EXPECT_EQ(activations, 1);
}

TEST_F(RegistryFixture, AChangedShortcutMovesTheGrabAndAClearedOneNeverFires) {
    int activations = 0;
    int picks = 0;
    registry.onKeyDown(ShortcutName::activateApp(), [&] { ++activations; });
    registry.onKeyDown(ShortcutName::pickColorFromScreen(), [&] { ++picks; });
    const KeyCombination other(Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    // The handler stays attached to the name, not to the keys: after this call the old combination
    // is released and the new one reaches the same counter.
    registry.setShortcut(ShortcutName::activateApp(), other);
    EXPECT_FALSE(backend->press(superShiftV));
    EXPECT_TRUE(backend->press(other));
    EXPECT_EQ(activations, 1);

    // Clearing differs from having no stored choice. The lookup returns nullopt instead of the
    // default, and the default returns only through reset() below.
    registry.setShortcut(ShortcutName::activateApp(), std::nullopt);
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), std::nullopt);
    EXPECT_FALSE(backend->press(other));
    EXPECT_TRUE(backend->press(superAltP));  // the other one still works
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(picks, 1);

    registry.reset({ShortcutName::activateApp()});
    EXPECT_EQ(registry.shortcut(ShortcutName::activateApp()), superShiftV);
}

TEST_F(RegistryFixture, RemovingAllHandlersReleasesEveryKey) {
    int activations = 0;
    registry.onKeyDown(ShortcutName::activateApp(), [&] { ++activations; });
    registry.onKeyDown(ShortcutName::pickColorFromScreen(), [&] { ++activations; });
    registry.removeAllHandlers();
    EXPECT_TRUE(backend->grabbed.isEmpty());
    EXPECT_FALSE(backend->press(superShiftV));
    EXPECT_EQ(activations, 0);
}

TEST_F(RegistryFixture, AStoredValueThatDoesNotParseFallsBackToTheDefault) {
    ShortcutRegistry::Storage storage = ShortcutRegistry::memoryStorage();
    // The bad text is saved before the registry is built, so it is in place whenever the registry
    // reads its storage. The lookup must then give the default rather than nullopt, which would
    // mean a cleared shortcut.
    storage.save(QStringLiteral("activateApp"), QStringLiteral("Shift+NotAKey+"));
    ShortcutRegistry other(std::make_unique<FakeHotkeyBackend>(), storage);
    EXPECT_EQ(other.shortcut(ShortcutName::activateApp()), superShiftV);
}

TEST_F(RegistryFixture, MenuItemsShowTheCurrentShortcut) {
    QAction action;
    // Binding sets the action's shortcut at once and keeps it in step with later changes. A
    // cleared shortcut leaves the action with an empty key sequence.
    registry.bindMenuItem(&action, ShortcutName::activateApp());
    EXPECT_EQ(action.shortcut(), superShiftV.toKeySequence());
    registry.setShortcut(ShortcutName::activateApp(), KeyCombination(Qt::Key_K, Qt::MetaModifier));
    EXPECT_EQ(action.shortcut(), QKeySequence(Qt::META | Qt::Key_K));
    registry.setShortcut(ShortcutName::activateApp(), std::nullopt);
    EXPECT_TRUE(action.shortcut().isEmpty());
}

TEST_F(RegistryFixture, GlobalShortcutsServiceAttachesTwoHandlersAndRemovesThem) {
    // A handler left over from an earlier registration is removed first.
    int stale = 0;
    registry.onKeyDown(ShortcutName::selectNextSpace(), [&] { ++stale; });
    GlobalShortcutsService service;
    EXPECT_TRUE(backend->grabbed.contains(superShiftV));
    EXPECT_TRUE(backend->grabbed.contains(superAltP));
    // Control+Right is the default for selectNextSpace, the name the stale handler was registered
    // under. A refused press shows that building the service dropped that handler instead of only
    // adding its own two.
    EXPECT_FALSE(backend->press(KeyCombination(Qt::Key_Right, Qt::ControlModifier)));
    EXPECT_EQ(stale, 0);
    service.unregister();
    EXPECT_TRUE(backend->grabbed.isEmpty());
}

// Covers the conversions into a KeyCombination. Input that does not amount to one key with
// optional modifiers gives nullopt.
TEST(KeyCombination, EventsKeepOnlyTheFourModifiersAndNoBareModifierKeys) {
    // Qt marks keypad keys with an extra modifier. It has to be dropped, or keypad 5 with Control
    // would not equal the same shortcut typed on the main row.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(KeyCombination::fromEvent(&keypad), KeyCombination(Qt::Key_5, Qt::ControlModifier));
    const QKeyEvent shiftAlone(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(KeyCombination::fromEvent(&shiftAlone), std::nullopt);
    // Qt reports Shift+Tab as Key_Backtab, so the key is mapped back to Tab while Shift stays in
    // the modifiers.
    const QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(KeyCombination::fromEvent(&backtab), KeyCombination(Qt::Key_Tab, Qt::ShiftModifier));
    const KeyCombination stored(Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(KeyCombination::fromPortableText(stored.toPortableText()), stored);
    // A QKeySequence can hold several chords in a row, but a combination is a single chord, so
    // text with two is rejected.
    EXPECT_EQ(KeyCombination::fromPortableText(QStringLiteral("Ctrl+A, Ctrl+B")), std::nullopt);
}

TEST(X11HotkeyBackend, MapsQtKeysToKeysymsAndModifiers) {
    // Qt::Key_V has the code of the capital letter, while the expected keysym is the lowercase
    // one. Shift travels separately in the modifier mask.
    EXPECT_EQ(X11HotkeyBackend::keysymForKey(Qt::Key_V), uint32_t(XK_v));
    EXPECT_EQ(X11HotkeyBackend::keysymForKey(Qt::Key_Right), uint32_t(XK_Right));
    EXPECT_EQ(X11HotkeyBackend::keysymForKey(Qt::Key_F5), uint32_t(XK_F5));
    // Zero is X11's NoSymbol, used here for a key without a mapping.
    EXPECT_EQ(X11HotkeyBackend::keysymForKey(Qt::Key_unknown), 0u);
    // Meta maps to Mod4, bit 6, and Shift to bit 0, so the mask is 64 + 1 = 65.
    EXPECT_EQ(X11HotkeyBackend::x11Modifiers(Qt::MetaModifier | Qt::ShiftModifier), (1u << 6) | 1u);
}

}  // namespace

TEST_F(RegistryFixture, AShortcutAnotherProgramHoldsIsReportedOnceAndTriedAgainOnRequest) {
    // The backend turns down grabs of the combinations in this set, which stands for another
    // program holding them.
    backend->refused = {superShiftV};
    QList<KeyCombination> reported;
    QObject::connect(&registry, &ShortcutRegistry::shortcutUnavailable,
                     [&](const KeyCombination& c) { reported.append(c); });
    registry.onKeyDown(ShortcutName::activateApp(), [] {});
    registry.onKeyDown(ShortcutName::pickColorFromScreen(), [] {});  // regrabs; no second report
    EXPECT_EQ(reported, QList<KeyCombination>{superShiftV});
    EXPECT_EQ(registry.unavailableShortcuts(), QList<KeyCombination>{superShiftV});
    EXPECT_TRUE(backend->grabbed.contains(superAltP));

    // A retry that fails again adds no second report, so the count stays at 1.
    registry.retryUnavailableShortcuts();  // still held elsewhere
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(backend->grabbed.contains(superShiftV));

    backend->refused.clear();  // the other program let go
    registry.retryUnavailableShortcuts();
    EXPECT_TRUE(backend->grabbed.contains(superShiftV));
    EXPECT_TRUE(registry.unavailableShortcuts().isEmpty());

    // A held shortcut the user then changes is no longer unavailable.
    backend->refused = {superAltP};
    // This shortcut was grabbed before the refusal was set up. Clearing it and setting it again
    // forces a new grab, which now fails and brings the reports to 2.
    registry.setShortcut(ShortcutName::pickColorFromScreen(), std::nullopt);
    registry.setShortcut(ShortcutName::pickColorFromScreen(), superAltP);
    EXPECT_EQ(registry.unavailableShortcuts(), QList<KeyCombination>{superAltP});
    EXPECT_EQ(reported.size(), 2);
    registry.setShortcut(ShortcutName::pickColorFromScreen(), KeyCombination(Qt::Key_C, Qt::MetaModifier));
    EXPECT_TRUE(registry.unavailableShortcuts().isEmpty());
}
