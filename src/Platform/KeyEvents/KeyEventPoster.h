#pragma once

// Posts synthetic key events to whichever window has the keyboard focus.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster();

    // Whether synthetic events can be posted at all.
    virtual bool isAvailable() = 0;
    // Control down, V down, V up, Control up, back to back. False when the
    // events could not be posted.
    virtual bool postPasteShortcut() = 0;

    // The process-wide poster: XTest on an X server, else an in-memory one.
    // setShared() replaces it (tests); nullptr restores the default.
    static KeyEventPoster& shared();
    static void setShared(KeyEventPoster* poster);
};
