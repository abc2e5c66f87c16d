#pragma once

#include "Platform/KeyEvents/PasteKeystroke.h"

#include <QStringList>

#include <vector>

// The one table of terminals and code editors: what each program is, and the
// keys it pastes with. Both kinds show their copied text in a monospaced
// font (MonospacedApps); terminals need keys of their own to paste
// (TerminalApps).
namespace TextApps {

enum class Kind {
    terminal,
    codeEditor,
};

struct Program {
    // As the workspace reports them: the desktop-file id where the program
    // has a .desktop file, else its window class. Both forms are listed, for
    // programs started without a desktop entry.
    QStringList names;
    Kind kind;
    PasteKeystroke pasteKeystroke;
};

// Terminals first, those that paste the PRIMARY selection before the others:
// a window whose two names fall on different rows takes the earlier row.
const std::vector<Program>& programs();

}  // namespace TextApps
