#pragma once

#include "Services/Paste/PastePermissionAccess.h"
#include "Services/Paste/PastePermissionChoice.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class PermissionFlowController;

// Decides before every paste whether the paste keys may be posted. With the
// right in place the answer is immediate; otherwise the user is asked (paste
// or only copy), and choosing paste asks once more and opens the guide when
// it is still refused.
class AccessibilityPermissionService {
public:
    using PastePermissionChoice = ::PastePermissionChoice;
    using Prompt = std::function<PastePermissionChoice()>;
    using GuideOpener = std::function<void()>;

    explicit AccessibilityPermissionService(PastePermissionAccess permissionAccess = PastePermissionAccess::live(),
                                            Prompt pastePermissionPrompt = {},
                                            GuideOpener permissionGuideOpener = {});

    // The process-wide service; setShared() replaces it (tests), nullptr
    // restores the default.
    static AccessibilityPermissionService& shared();
    static void setShared(AccessibilityPermissionService* service);
    // The window that asks when a service was given no prompt of its own; the
    // program's shell sets it. Without one the question counts as dismissed.
    static void setStandardPrompt(Prompt prompt);

    // Main thread; may block in the modal prompt. Without the right, a user
    // who chose to paste never ends with nothing: the clip is copied instead,
    // and the guide explains why once the copy is done (clipboardWritten()).
    PastePermissionChoice requestPastePermissionChoice();

    // The caller wrote the clip to the clipboard after a copyToClipboard
    // answer; `written` tells whether that worked. When the answer stood for a
    // paste that could not be sent, the guide opens now, and only when the
    // clip was written: it tells the user that the clip is on the clipboard.
    void clipboardWritten(bool written);

    const PastePermissionAccess& permissionAccess() const { return permissionAccess_; }

    // The guide of the latest refused paste (kept so it outlives the call, and
    // released with the application object at the latest).
    static PermissionFlowController* activePermissionFlowController();
    // Closes and releases that guide now (also done when the event loop ends).
    static void releasePermissionFlow();
    // Opens the guide offering the application at `appURL` (Pelu's own).
    static void presentPostEventPermissionFlow(const QUrl& appURL, const QString& localeIdentifier);

private:
    PastePermissionChoice presentPastePermissionPrompt();
    void openPostEventPermissionFlow();

    PastePermissionAccess permissionAccess_;
    Prompt pastePermissionPrompt_;
    GuideOpener permissionGuideOpener_;
    bool guideAfterWrite_ = false;
};
