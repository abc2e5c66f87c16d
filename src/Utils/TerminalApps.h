#pragma once

#include "Platform/KeyEvents/PasteKeystroke.h"
#include "Platform/Workspace/RunningApplication.h"

#include <optional>

// Terminal emulators (the terminals of TextApps) and the keystroke each of
// them pastes with. A terminal is recognised by its desktop-file id or its
// window class, without regard to case; any other window pastes with
// Control+V.
namespace TerminalApps {

// Whether the window is a known terminal's; false when nothing is known of it.
bool isTerminal(const std::optional<RunningApplication>& application);

// Shift+Insert for xterm and urxvt (they paste the PRIMARY selection),
// Control+Shift+V for the other known terminals, Control+V otherwise and
// when nothing is known of the window.
PasteKeystroke pasteKeystroke(const std::optional<RunningApplication>& application);

}  // namespace TerminalApps
