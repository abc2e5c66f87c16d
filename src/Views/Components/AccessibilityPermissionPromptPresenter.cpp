/*
 * Asks the user, in an application-modal window, whether to paste directly or only copy, and
 * returns the answer. runModal builds the window around the prompt view and blocks in exec. The
 * view's two callbacks reach finish, which stores the choice and accepts the dialog, while
 * cancelling goes through reject and onCancel. The result travels in selectedChoice_ and
 * didChooseAction_, which runModal reads after the nested event loop ends.
 */
#include "Views/Components/AccessibilityPermissionPromptPresenter.h"

#include "Views/Shell/WindowPresenter.h"
#include "Utils/Localization/L10n.h"
#include "Views/Components/AccessibilityPermissionPromptView.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {
std::function<void(AccessibilityPermissionPromptPresenter&)>& shownHook() {
    static std::function<void(AccessibilityPermissionPromptPresenter&)> hook;
    return hook;
}

// The prompt's window: a card of its own above the panel (which floats over
// every managed window), with its window buttons drawn in the card. Esc
// cancels; it can be neither maximised, minimised nor resized.
class AccessibilityPermissionAlertWindow : public QDialog {
public:
    std::function<void()> onCancel;

    AccessibilityPermissionAlertWindow()
        : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 24, 24);
        // The mask depends on the size, so it is rebuilt on resize. It cuts the 24-pixel corners
        // out of the window itself, for drawing and for mouse input.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        raise();
        activateWindow();
    }

protected:
    void reject() override {
        // Esc and the close button both end here.
        if (onCancel) {
            // The callback has to close the window itself. The one set in runModal calls done,
            // because reject would come straight back here.
            onCancel();
        } else {
            QDialog::reject();
        }
    }
};
}  // namespace

AccessibilityPermissionPromptPresenter::AccessibilityPermissionPromptPresenter() = default;

AccessibilityPermissionPromptPresenter::~AccessibilityPermissionPromptPresenter() {
    // Takes down a window that is still open; after a finished runModal the pointer is null and
    // this does nothing.
    delete window_.data();
}

void AccessibilityPermissionPromptPresenter::setShownHook(std::function<void(AccessibilityPermissionPromptPresenter&)> hook) {
    shownHook() = std::move(hook);
}

PastePermissionChoice AccessibilityPermissionPromptPresenter::runModal() {
    auto* window = new AccessibilityPermissionAlertWindow();
    QPointer<AccessibilityPermissionPromptPresenter> self(this);
    auto* view = new AccessibilityPermissionPromptView(
        [self] {
            if (self) {
                self->finish(PastePermissionChoice::directPaste);
            }
        },
        [self] {
            if (self) {
                self->finish(PastePermissionChoice::copyToClipboard);
            }
        },
        window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // On a screen lower than the card, the card scrolls.
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    layout->addWidget(scroll);
    // A result of 0 or less means the view's height does not depend on its width, so the size hint
    // is used.
    const int height = view->heightForWidth(330) > 0 ? view->heightForWidth(330) : view->sizeHint().height();
    window->setFixedSize(330, std::max(height, view->minimumSizeHint().height()));
    WindowPresenter::fitToScreen(window);
    window->setWindowTitle(AccessibilityPermissionPromptView::titleText());
    window->setObjectName(QStringLiteral("accessibility-permission-choice"));
    window->setWindowModality(Qt::ApplicationModal);
    window->onCancel = [self, window] {
        if (self) {
            self->selectedChoice_ = PastePermissionChoice::dismissed;
        }
        window->done(QDialog::Rejected);
    };
    window_ = window;
    if (shownHook()) {
        // exec blocks further down, so the hook is queued and runs inside its event loop, when the
        // window is already shown. With the window as context, the call is dropped if the window
        // is destroyed first.
        QTimer::singleShot(0, window, [self] {
            if (self && shownHook()) {
                shownHook()(*self);
            }
        });
    }
    isRunningModal_ = true;
    window->activateWindow();
    window->exec();
    isRunningModal_ = false;
    // Closing without going through finish counts as dismissed.
    if (!didChooseAction_) {
        selectedChoice_ = PastePermissionChoice::dismissed;
    }
    if (window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
    return selectedChoice_;
}

void AccessibilityPermissionPromptPresenter::finish(PastePermissionChoice choice) {
    // Both fields are set before accept, which ends exec and lets runModal read them.
    selectedChoice_ = choice;
    didChooseAction_ = true;
    if (window_) {
        window_->accept();
    }
}
