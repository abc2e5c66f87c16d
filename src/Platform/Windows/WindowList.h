#pragma once

#include "Platform/Windows/ClientWindow.h"

#include <QList>

#include <functional>

// The top-level windows of the desktop, bottom to top, and a way to hear
// when one of them moves, resizes, is hidden or goes away.
class WindowList {
public:
    virtual ~WindowList();

    virtual QList<ClientWindow> clientWindows() = 0;

    // Calls `onChange` on the main thread whenever `window` is moved,
    // resized, unmapped or destroyed, until unwatch() with the returned token.
    virtual int watch(quint32 window, std::function<void()> onChange) = 0;
    virtual void unwatch(int token) = 0;

    // The X11 list on an X server, else an in-memory one. setShared()
    // replaces it (tests); nullptr restores the default.
    static WindowList& shared();
    static void setShared(WindowList* list);
};
