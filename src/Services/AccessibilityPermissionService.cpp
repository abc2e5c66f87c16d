/*
 * Settles what a paste may do through a chain of steps that ends as soon as one gives an answer:
 * check the right, ask the user, request the right, open the guide, check once more. An empty
 * prompt or guide opener selects the built-in one, and both of those do their work on the main
 * thread. The replacement service and the current guide controller are process-wide state.
 */
#include "Services/AccessibilityPermissionService.h"

#include "PermissionFlow/PermissionFlow/PermissionFlowController.h"
#include "Services/AccessibilityPermissionPromptPresenter.h"
#include "Utils/L10n.h"
#include "Utils/Logging.h"

#include <QCoreApplication>
#include <QCursor>
#include <QThread>
#include <QTimer>

#include <atomic>

PELU_LOGGING_CATEGORY(lcPermission, "accessibility-permission")

namespace {
std::unique_ptr<PermissionFlowController>& activeController() {
    static std::unique_ptr<PermissionFlowController> controller;
    return controller;
}

bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

AccessibilityPermissionService::AccessibilityPermissionService(PastePermissionAccess permissionAccess,
                                                               Prompt pastePermissionPrompt,
                                                               GuideOpener permissionGuideOpener)
    : permissionAccess_(std::move(permissionAccess)),
      pastePermissionPrompt_(std::move(pastePermissionPrompt)),
      permissionGuideOpener_(std::move(permissionGuideOpener)) {}

namespace {
// Not owned: whoever sets a replacement keeps it alive while shared() can still return it. Atomic,
// so a swap on one thread can be read on another.
std::atomic<AccessibilityPermissionService*> replacement{nullptr};
}

AccessibilityPermissionService& AccessibilityPermissionService::shared() {
    if (AccessibilityPermissionService* set = replacement.load()) {
        return *set;
    }
    static AccessibilityPermissionService service;
    return service;
}

void AccessibilityPermissionService::setShared(AccessibilityPermissionService* service) {
    replacement.store(service);
}

PastePermissionChoice AccessibilityPermissionService::requestPastePermissionChoice() {
    // An empty access function counts as a refusal, so the user is asked.
    if (permissionAccess_.preflightPostEventAccess && permissionAccess_.preflightPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    qCInfo(lcPermission) << "🔒 显示直接粘贴权限引导弹窗";
    switch (presentPastePermissionPrompt()) {
    case PastePermissionChoice::copyToPasteboard:
        qCInfo(lcPermission) << "📋 用户选择复制内容到剪贴板";
        return PastePermissionChoice::copyToPasteboard;
    case PastePermissionChoice::dismissed:
        qCInfo(lcPermission) << "❌ 用户关闭直接粘贴权限引导弹窗";
        return PastePermissionChoice::dismissed;
    case PastePermissionChoice::directPaste:
        break;
    }
    qCInfo(lcPermission) << "✅ 用户确认请求直接粘贴权限";
    // The right is requested only after the user agreed to paste; if it is granted here, the guide
    // is not opened.
    if (permissionAccess_.requestPostEventAccess && permissionAccess_.requestPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    if (permissionGuideOpener_) {
        permissionGuideOpener_();
    } else {
        openPostEventPermissionFlow();
    }
    // The right may have been granted while the opener ran. When the built-in opener is called off
    // the main thread, it has only queued the guide by now, so this check does not wait for it.
    if (permissionAccess_.preflightPostEventAccess && permissionAccess_.preflightPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    // The user asked for the clip to be pasted. The keys cannot be sent, but
    // the clip can still reach the clipboard; the guide says why.
    return PastePermissionChoice::copyToPasteboard;
}

PastePermissionChoice AccessibilityPermissionService::presentPastePermissionPrompt() {
    if (pastePermissionPrompt_) {
        return pastePermissionPrompt_();
    }
    // Widgets may only be used on the main thread. Elsewhere the answer is `dismissed`, as if the
    // user had closed the prompt, so the clip is not copied as a fallback either.
    if (!onMainThread()) {
        qCCritical(lcPermission) << "直接粘贴权限引导弹窗需要在主线程显示";
        return PastePermissionChoice::dismissed;
    }
    AccessibilityPermissionPromptPresenter presenter;
    return presenter.runModal();
}

void AccessibilityPermissionService::openPostEventPermissionFlow() {
    const QUrl appURL = QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
    const QString locale = L10n::shared().effectiveLanguage();
    if (onMainThread()) {
        presentPostEventPermissionFlow(appURL, locale);
    } else if (QCoreApplication::instance()) {
        // With the application as context, the lambda runs in the main thread's event loop. It
        // captures copies because this call has returned by then.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [appURL, locale] { presentPostEventPermissionFlow(appURL, locale); });
    }
}

PermissionFlowController* AccessibilityPermissionService::activePermissionFlowController() {
    return activeController().get();
}

void AccessibilityPermissionService::presentPostEventPermissionFlow(const QUrl& appURL,
                                                                   const QString& localeIdentifier) {
    // The pointer's position becomes the centre of a 32 by 32 source rectangle: a pointer at (500,
    // 300) gives one starting at (484, 284).
    const QPoint mouse = QCursor::pos();
    PermissionFlowConfiguration configuration{{appURL}, false, localeIdentifier};
    auto controller = std::make_unique<PermissionFlowController>(configuration);
    PermissionFlowController* flow = controller.get();
    // The earlier controller goes when this one is stored; the new flow's
    // authorise step closes its panel first.
    std::unique_ptr<PermissionFlowController> previous = std::move(activeController());
    // Stored before authorize(), so activePermissionFlowController() already returns the new
    // controller during that call, while `previous` keeps the old one alive until it is over.
    activeController() = std::move(controller);
    flow->authorize(PermissionFlowPane::accessibility, {appURL}, QRect(mouse.x() - 16, mouse.y() - 16, 32, 32));
    previous.reset();
}
