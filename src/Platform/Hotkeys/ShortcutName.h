#pragma once

#include "Platform/Hotkeys/KeyCombination.h"

#include <QList>
#include <QString>

#include <optional>

// A named, user-editable shortcut of the registry: the name under which the
// registry stores it and the shortcut it has until the user changes it.
struct ShortcutName {
    QString storageKey;
    std::optional<KeyCombination> defaultShortcut;

    friend bool operator==(const ShortcutName& a, const ShortcutName& b) {
        return a.storageKey == b.storageKey;
    }

    // Shows or hides the main panel from any application (Super+Shift+V).
    static const ShortcutName& activateApp();
    // Starts the screen colour picker from any application (Super+Alt+P).
    static const ShortcutName& pickColorFromScreen();
    // Panel-only shortcuts, never grabbed system-wide (Control+Right, Control+Left).
    static const ShortcutName& selectNextSpace();
    static const ShortcutName& selectPreviousSpace();

    // The four, in this order: activateApp, pickColorFromScreen, selectNextSpace, selectPreviousSpace.
    static QList<ShortcutName> allCases();
};
