#pragma once

#include <functional>

// How the process tests and asks for the right to post synthetic key events.
// On X11 that right is the XTEST extension of the display: nothing can grant
// it, so asking only tests again.
struct PastePermissionAccess {
    std::function<bool()> preflightPostEventAccess;
    std::function<bool()> requestPostEventAccess;

    // Both callbacks ask the key event poster whether XTEST is there.
    static PastePermissionAccess live();
};
