#include "Utils/MonospacedApps.h"
#include "Utils/TerminalApps.h"

#include <gtest/gtest.h>

namespace {

RunningApplication window(const char* identifier, const char* windowClass) {
    return RunningApplication{QStringLiteral("Window"), QString::fromLatin1(identifier), 4200, 0x900001,
                              QString::fromLatin1(windowClass)};
}

TEST(TerminalApps, EachTerminalPastesWithItsKeysAndShowsItsTextInMonospace) {
    const struct {
        const char* identifier;
        const char* windowClass;
        PasteKeystroke keys;
        bool monospaced;  // the identifier, compared exactly
    } cases[] = {
        {"debian-xterm", "XTerm", PasteKeystroke::shiftInsert, true},
        {"rxvt", "", PasteKeystroke::shiftInsert, true},
        // Known by the window class alone, whatever its letter case.
        {"my-shell", "URXVT", PasteKeystroke::shiftInsert, false},
        {"my-shell", "gnome-terminal-server", PasteKeystroke::controlShiftV, false},
        // A window whose names are two terminals': the PRIMARY pasters come first.
        {"org.kde.konsole", "URxvt", PasteKeystroke::shiftInsert, true},
        {"org.gnome.Terminal", "Gnome-terminal", PasteKeystroke::controlShiftV, true},
        {"ORG.GNOME.TERMINAL", "", PasteKeystroke::controlShiftV, false},
        {"kgx", "", PasteKeystroke::controlShiftV, true},
        {"guake", "", PasteKeystroke::controlShiftV, true},
        {"org.kde.yakuake", "", PasteKeystroke::controlShiftV, true},
        {"st-256color", "", PasteKeystroke::controlShiftV, true},
        {"Alacritty", "Alacritty", PasteKeystroke::controlShiftV, true},
        // Code editors show monospace and paste like any window.
        {"code", "Code", PasteKeystroke::controlV, true},
        {"jetbrains-clion", "", PasteKeystroke::controlV, true},
        // An editor's id with a terminal's class is the terminal for the keys.
        {"code", "kitty", PasteKeystroke::controlShiftV, true},
        {"org.example.Editor", "Editor", PasteKeystroke::controlV, false},
        {"", "", PasteKeystroke::controlV, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " / " + c.windowClass);
        EXPECT_EQ(TerminalApps::pasteKeystroke(window(c.identifier, c.windowClass)), c.keys);
        // Every terminal pastes with keys of its own.
        EXPECT_EQ(TerminalApps::isTerminal(window(c.identifier, c.windowClass)), c.keys != PasteKeystroke::controlV);
        EXPECT_EQ(MonospacedApps::contains(QString::fromLatin1(c.identifier)), c.monospaced);
    }
    EXPECT_EQ(TerminalApps::pasteKeystroke(std::nullopt), PasteKeystroke::controlV);
    EXPECT_FALSE(TerminalApps::isTerminal(std::nullopt));
}

}  // namespace
