#pragma once

#include <QStringList>

#include <chrono>

namespace pelutest {

class BackgroundProgram;

// True once the window manager on our display has started: it announces
// itself on the root window and has given the keyboard to its own window (a
// window shown before that would lose the keyboard to it).
bool windowManagerHasStarted();

// Starts openbox on our display with `arguments` and returns once it has
// finished starting, false when it never does. Openbox announces itself on
// the root window before it has taken in the windows already there and
// before it listens for new ones: a window mapped in that moment (a bar)
// may never be framed, and the desktop properties it writes as it starts
// would overwrite a test's own. Only the command it runs once started tells
// that it has.
bool startOpenbox(BackgroundProgram& windowManager, const QStringList& arguments = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Starts twm on our display, placing new windows without asking for a click
// and keeping their own position, and returns once it manages windows: it
// says nothing when it has started, so a probe window must be framed first.
bool startTwm(BackgroundProgram& windowManager);

}  // namespace pelutest
