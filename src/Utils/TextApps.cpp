/*
 * Holds a fixed table that ties the names of terminals and code editors to a kind and a paste
 * keystroke. Two helpers fill in what the rows of one kind share, so a row states its names and,
 * for a terminal, its keys. The table is built on the first call of programs() and shared by all
 * later calls. Row order is part of the data, because a lookup that follows the header's rule lets
 * the earlier row win.
 */
#include "Utils/TextApps.h"

namespace TextApps {

namespace {

// The keystroke is a parameter because terminals differ: the xterm and rxvt rows use Shift+Insert,
// the other terminal rows Ctrl+Shift+V.
Program terminal(QStringList names, PasteKeystroke keys) {
    return Program{std::move(names), Kind::terminal, keys};
}

// Editor rows share Ctrl+V, so an editor that pastes with other keys can't be added through this
// helper.
Program editor(QStringList names) {
    return Program{std::move(names), Kind::codeEditor, PasteKeystroke::controlV};
}

}  // namespace

const std::vector<Program>& programs() {
    // The two names say which selection the keystroke pastes in the rows below. A new terminal
    // that pastes PRIMARY belongs in the first group: a window reporting both "xterm" and "kitty"
    // must reach the xterm row first and get Shift+Insert.
    constexpr PasteKeystroke primary = PasteKeystroke::shiftInsert;
    constexpr PasteKeystroke clipboard = PasteKeystroke::controlShiftV;
    static const std::vector<Program> table = {
        // xterm and rxvt paste the PRIMARY selection.
        terminal({QStringLiteral("debian-xterm"), QStringLiteral("XTerm"), QStringLiteral("xterm")}, primary),
        terminal({QStringLiteral("debian-uxterm"), QStringLiteral("UXTerm"), QStringLiteral("uxterm")}, primary),
        terminal({QStringLiteral("rxvt-unicode"), QStringLiteral("URxvt")}, primary),
        terminal({QStringLiteral("rxvt")}, primary),
        // VTE terminals.
        terminal({QStringLiteral("org.gnome.Terminal"), QStringLiteral("Gnome-terminal"),
                  QStringLiteral("gnome-terminal-server")},
                 clipboard),
        terminal({QStringLiteral("org.gnome.Console"), QStringLiteral("kgx")}, clipboard),
        terminal({QStringLiteral("xfce4-terminal"), QStringLiteral("org.xfce.terminal"), QStringLiteral("Xfce4-terminal")},
                 clipboard),
        terminal({QStringLiteral("lxterminal"), QStringLiteral("Lxterminal")}, clipboard),
        terminal({QStringLiteral("mate-terminal"), QStringLiteral("Mate-terminal")}, clipboard),
        terminal({QStringLiteral("com.gexperts.Tilix"), QStringLiteral("Tilix")}, clipboard),
        terminal({QStringLiteral("terminator"), QStringLiteral("Terminator")}, clipboard),
        terminal({QStringLiteral("guake")}, clipboard),
        terminal({QStringLiteral("sakura")}, clipboard),
        // Other terminals.
        terminal({QStringLiteral("org.kde.konsole"), QStringLiteral("konsole")}, clipboard),
        terminal({QStringLiteral("org.kde.yakuake"), QStringLiteral("yakuake")}, clipboard),
        terminal({QStringLiteral("kitty")}, clipboard),
        terminal({QStringLiteral("Alacritty")}, clipboard),
        terminal({QStringLiteral("qterminal")}, clipboard),
        terminal({QStringLiteral("terminology")}, clipboard),
        terminal({QStringLiteral("org.wezfurlong.wezterm")}, clipboard),
        terminal({QStringLiteral("com.mitchellh.ghostty")}, clipboard),
        terminal({QStringLiteral("st-256color")}, clipboard),
        terminal({QStringLiteral("tabby")}, clipboard),
        // Code editors.
        editor({QStringLiteral("code"), QStringLiteral("Code")}),
        editor({QStringLiteral("codium"), QStringLiteral("VSCodium")}),
        editor({QStringLiteral("cursor"), QStringLiteral("Cursor")}),
        editor({QStringLiteral("dev.zed.Zed")}),
        editor({QStringLiteral("sublime_text"), QStringLiteral("Sublime_text")}),
        editor({QStringLiteral("org.kde.kate"), QStringLiteral("kate")}),
        editor({QStringLiteral("geany"), QStringLiteral("Geany")}),
        editor({QStringLiteral("org.gnome.Builder")}),
        editor({QStringLiteral("emacs"), QStringLiteral("Emacs")}),
        editor({QStringLiteral("gvim"), QStringLiteral("Gvim")}),
        editor({QStringLiteral("jetbrains-idea")}),
        editor({QStringLiteral("jetbrains-idea-ce")}),
        editor({QStringLiteral("jetbrains-webstorm")}),
        editor({QStringLiteral("jetbrains-phpstorm")}),
        editor({QStringLiteral("jetbrains-pycharm")}),
        editor({QStringLiteral("jetbrains-pycharm-ce")}),
        editor({QStringLiteral("jetbrains-goland")}),
        editor({QStringLiteral("jetbrains-clion")}),
        editor({QStringLiteral("jetbrains-studio")}),
        editor({QStringLiteral("android-studio")}),
    };
    // The static table is constant and lives until the program ends, so callers may keep the
    // reference or pointers to its rows.
    return table;
}

}  // namespace TextApps
