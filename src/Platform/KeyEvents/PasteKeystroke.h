#pragma once

// The keys that make a window paste. Toolkit applications take Control+V;
// xterm and urxvt paste the PRIMARY selection on Shift+Insert; VTE
// terminals, Konsole, kitty and Alacritty paste the clipboard on
// Control+Shift+V (their Control+V goes to the program in the terminal).
enum class PasteKeystroke {
    controlV,
    shiftInsert,
    controlShiftV,
};
