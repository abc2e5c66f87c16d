#pragma once

#include "Platform/Hotkeys/HotkeyBackend.h"

#include <QList>

// In-memory backend for tests: remembers the grabs and lets a test press them.
class FakeHotkeyBackend : public HotkeyBackend {
    Q_OBJECT
public:
    using HotkeyBackend::HotkeyBackend;

    bool grab(const KeyCombination& combination) override;
    void ungrab(const KeyCombination& combination) override;

    // Emits pressed() when the combination is grabbed; returns whether it was.
    bool press(const KeyCombination& combination);

    QList<KeyCombination> grabbed;
    QList<KeyCombination> refused;  // grabs of these fail
};
