#pragma once

#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Platform/Workspace/XcbConnection.h"

// Synthetic key events through the XTEST extension. Key codes are looked up
// from key symbols in the server's current keyboard map at each post.
class X11KeyEventPoster : public KeyEventPoster {
public:
    X11KeyEventPoster();

    bool isAvailable() override;
    bool postPasteShortcut(PasteKeystroke keystroke) override;

private:
    XcbConnection x_;
};
