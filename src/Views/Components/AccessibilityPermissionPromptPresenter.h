#pragma once

#include "Services/Paste/PastePermissionChoice.h"

#include <QObject>
#include <QPointer>

#include <QDialog>
#include <functional>

// Shows the paste prompt as an application-modal window and returns the
// user's answer: a button's choice, or dismissed for Esc or the close button.
// One presenter serves one prompt.
class AccessibilityPermissionPromptPresenter : public QObject {
    Q_OBJECT

public:
    AccessibilityPermissionPromptPresenter();
    ~AccessibilityPermissionPromptPresenter() override;

    PastePermissionChoice runModal();

    // The window while it is up (tests answer it through its buttons).
    QDialog* window() const { return window_; }
    // Called once the window is shown, inside the modal run (tests).
    static void setShownHook(std::function<void(AccessibilityPermissionPromptPresenter&)> hook);

private:
    void finish(PastePermissionChoice choice);

    bool didChooseAction_ = false;
    bool isRunningModal_ = false;
    PastePermissionChoice selectedChoice_ = PastePermissionChoice::dismissed;
    QPointer<QDialog> window_;
};
