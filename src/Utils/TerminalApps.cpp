#include "Utils/TerminalApps.h"

#include <QString>
#include <QStringList>

namespace {

// Desktop-file ids and window classes, in lower case.
const QStringList& primarySelectionTerminals() {
    static const QStringList list = {
        QStringLiteral("xterm"),         QStringLiteral("uxterm"), QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"), QStringLiteral("urxvt"),  QStringLiteral("rxvt"),
        QStringLiteral("rxvt-unicode"),
    };
    return list;
}

const QStringList& clipboardShortcutTerminals() {
    static const QStringList list = {
        // VTE
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("guake"),
        QStringLiteral("sakura"),
        // others
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminology"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("st-256color"),
        QStringLiteral("tabby"),
    };
    return list;
}

bool listed(const QStringList& list, const RunningApplication& application) {
    for (const QString& name : {application.identifier, application.windowClass}) {
        if (!name.isEmpty() && list.contains(name.toLower())) {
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
    if (listed(primarySelectionTerminals(), *application)) {
        return PasteKeystroke::shiftInsert;
    }
    if (listed(clipboardShortcutTerminals(), *application)) {
        return PasteKeystroke::controlShiftV;
    }
    return PasteKeystroke::controlV;
}

}  // namespace TerminalApps
