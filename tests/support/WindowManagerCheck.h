#pragma once

namespace pelutest {

// True once the window manager on our display has started: it announces
// itself on the root window and has given the keyboard to its own window (a
// window shown before that would lose the keyboard to it).
bool windowManagerHasStarted();

}  // namespace pelutest
