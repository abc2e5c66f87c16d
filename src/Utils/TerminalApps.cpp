#include "Utils/TerminalApps.h"

#include "Utils/TextApps.h"

namespace {

bool named(const TextApps::Program& program, const RunningApplication& application) {
    for (const QString& name : {application.identifier, application.windowClass}) {
        if (!name.isEmpty() && program.names.contains(name, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace TerminalApps {

PasteKeystroke pasteKeystroke(const std::optional<RunningApplication>& application) {
    if (!application) {
        return PasteKeystroke::controlV;
    }
    for (const TextApps::Program& program : TextApps::programs()) {
        if (program.kind == TextApps::Kind::terminal && named(program, *application)) {
            return program.pasteKeystroke;
        }
    }
    return PasteKeystroke::controlV;
}

}  // namespace TerminalApps
