/*
 * Simulates desktop-wide grabs with two lists: combinations in refused fail, others are recorded
 * once in grabbed, and press() emits only for a recorded one.
 */
#include "Platform/Hotkeys/FakeHotkeyBackend.h"

bool FakeHotkeyBackend::grab(const KeyCombination& combination) {
    if (refused.contains(combination)) {
        return false;
    }
    if (!grabbed.contains(combination)) {
        grabbed.append(combination);
    }
    return true;
}

void FakeHotkeyBackend::ungrab(const KeyCombination& combination) { grabbed.removeAll(combination); }

bool FakeHotkeyBackend::press(const KeyCombination& combination) {
    if (!grabbed.contains(combination)) {
        return false;
    }
    Q_EMIT pressed(combination);
    return true;
}
