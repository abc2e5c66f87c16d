#pragma once

#include "Platform/KeyEvents/PasteKeystroke.h"

// Posts synthetic key events to whichever window has the keyboard focus.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster();

    // Whether synthetic events can be posted at all.
    virtual bool isAvailable() = 0;
    // The keystroke's modifiers down, its key down and up, the modifiers up,
    // back to back (Control+V: Control down, V down, V up, Control up). False
    // when the events could not be posted.
    virtual bool postPasteShortcut(PasteKeystroke keystroke) = 0;

    // The process-wide poster: XTest on an X server, else an in-memory one.
    // setShared() replaces it (tests); nullptr restores the default.
    static KeyEventPoster& shared();
    static void setShared(KeyEventPoster* poster);
};
