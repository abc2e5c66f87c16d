#pragma once

#include "Services/PastePermissionAccess.h"
#include "Services/PastePermissionChoice.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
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

    // Main thread; may block in the modal prompt. Without the right, a user
    // who chose to paste never ends with nothing: the clip is copied instead.
    PastePermissionChoice requestPastePermissionChoice();

    const PastePermissionAccess& permissionAccess() const { return permissionAccess_; }

    // The guide of the latest refused paste (kept so it outlives the call).
    static PermissionFlowController* activePermissionFlowController();
    static void presentPostEventPermissionFlow(const QUrl& appURL, const QString& localeIdentifier);

private:
    PastePermissionChoice presentPastePermissionPrompt();
    void openPostEventPermissionFlow();

    PastePermissionAccess permissionAccess_;
    Prompt pastePermissionPrompt_;
    GuideOpener permissionGuideOpener_;
};
