/*
 * Looks a window up among the terminal rows of the TextApps table; both public functions rest on
 * that one lookup, so they agree on what counts as a terminal.
 */
#include "Utils/TerminalApps.h"

#include "Utils/TextApps.h"

namespace {

bool named(const TextApps::Program& program, const RunningApplication& application) {
    for (const QString& name : {application.identifier, application.windowClass}) {
        // An empty identifier or class is skipped, so missing data can't count as a match.
        if (!name.isEmpty() && program.names.contains(name, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The terminal's row of the table, the earliest that names the window.
const TextApps::Program* terminalOf(const std::optional<RunningApplication>& application) {
    if (!application) {
        return nullptr;
    }
    for (const TextApps::Program& program : TextApps::programs()) {
        if (program.kind == TextApps::Kind::terminal && named(program, *application)) {
            return &program;
        }
    }
    return nullptr;
}

}  // namespace

namespace TerminalApps {

bool isTerminal(const std::optional<RunningApplication>& application) {
    return terminalOf(application) != nullptr;
}

PasteKeystroke pasteKeystroke(const std::optional<RunningApplication>& application) {
    const TextApps::Program* terminal = terminalOf(application);
    // A null row stands both for no window and for one that matches no terminal.
    return terminal ? terminal->pasteKeystroke : PasteKeystroke::controlV;
}

}  // namespace TerminalApps
