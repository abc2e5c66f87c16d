#pragma once

#include "Platform/Clipboard/Clipboard.h"

// The PRIMARY selection of the X server: what xterm and urxvt paste on
// Shift+Insert. Pelu only writes it, for such a paste; it never reads or
// watches it. Main thread only.
class PrimarySelection {
public:
    virtual ~PrimarySelection();

    // Takes the selection with these formats. False when the platform has no
    // such selection or it is not ours afterwards.
    virtual bool write(const ClipboardContent& content);

    // The process-wide selection; setShared() replaces it (tests), nullptr
    // restores the default.
    static PrimarySelection& shared();
    static void setShared(PrimarySelection* selection);
};
