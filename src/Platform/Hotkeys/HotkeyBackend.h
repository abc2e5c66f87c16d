#pragma once

#include "Platform/Hotkeys/KeyCombination.h"

#include <QObject>

// Grabs key combinations for the whole desktop: a grabbed combination is
// reported while any application is active.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotkeyBackend() override = default;

    // False (after a logged warning) when the combination could not be grabbed,
    // for example because another client holds it.
    virtual bool grab(const KeyCombination& combination) = 0;
    virtual void ungrab(const KeyCombination& combination) = 0;

Q_SIGNALS:
    void pressed(const KeyCombination& combination);
};
