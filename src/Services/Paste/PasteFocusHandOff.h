#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <optional>

// What the paste service needs of the main panel's window manager around a
// direct paste. The manager implements it; the paste service holds it weakly
// (when the implementer is also a QObject, its destruction is noticed).
class PasteFocusHandOff {
public:
    virtual ~PasteFocusHandOff() = default;

    // The application that was frontmost when the panel was last shown.
    virtual std::optional<RunningApplication> previousActiveAppBeforeShow() const = 0;
    // Remembers the current frontmost application as previousActiveAppBeforePaste
    // and stops the panel from becoming the key window.
    virtual void disableKeyWindowForPaste() = 0;
    // hide(animated: false, hidesActionsPopover: true).
    virtual void hideForPaste() = 0;
    // Activates previousActiveAppBeforeShow, when there is one.
    virtual void focusOnPasteTargetApp() = 0;
    // Lets the panel become key again and forgets both remembered applications.
    virtual void restoreKeyWindowAfterPaste() = 0;
};
