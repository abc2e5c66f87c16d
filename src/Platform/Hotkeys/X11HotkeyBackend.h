#pragma once

#include "Platform/Hotkeys/HotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>

struct xcb_connection_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

// Global hot keys on X11: a passive key grab on the root window for every
// keycode of the key, repeated for the Num Lock and Caps Lock variants. The
// grab reports its keys to the root window; every press toggles, a key held
// down reports once.
class X11HotkeyBackend : public HotkeyBackend, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Needs Qt's xcb platform; use isAvailable() first.
    explicit X11HotkeyBackend(QObject* parent = nullptr);
    ~X11HotkeyBackend() override;

    static bool isAvailable();

    bool grab(const KeyCombination& combination) override;
    void ungrab(const KeyCombination& combination) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X keysym for a Qt key, 0 when there is none.
    static uint32_t keysymForKey(int qtKey);
    static uint16_t x11Modifiers(Qt::KeyboardModifiers modifiers);

private:
    struct Grab {
        KeyCombination combination;
        QList<uint8_t> keycodes;
        uint16_t modifiers = 0;
    };

    QList<uint8_t> keycodesFor(const KeyCombination& combination) const;
    void ungrabKeycodes(const Grab& grab);
    uint16_t lockVariants(int index) const;
    // Whether a press of a grabbed key repeats the press we last reported.
    bool isAutoRepeat(uint8_t keycode, uint32_t time) const;

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    xcb_key_symbols_t* keySymbols_ = nullptr;
    uint16_t numLockMask_ = 0;
    QList<Grab> grabs_;
    int heldKeycode_ = -1;
    uint32_t heldSince_ = 0;  // server time of the last press of that key
    bool released_ = false;   // its release came after that press
    uint32_t releasedAt_ = 0;
    uint32_t repeatDelayMs_ = 660;
};
