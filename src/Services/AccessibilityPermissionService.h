#pragma once

// Whether a paste may post synthetic key events. On X11 posting them through
// XTEST needs no permission: the answer depends only on the extension.
class AccessibilityPermissionService {
public:
    enum class PastePermissionChoice { directPaste, copyToPasteboard, dismissed };

    static AccessibilityPermissionService& shared();

    // directPaste when key events can be posted; otherwise copyToPasteboard,
    // with a warning in the log.
    PastePermissionChoice requestPastePermissionChoice();

private:
    AccessibilityPermissionService() = default;
};
