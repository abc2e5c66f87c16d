/*
 * Settles whether a paste may send its keys, and guides the user when it may not.
 * requestPastePermissionChoice() checks the right, asks the user and requests it; if it is still
 * refused, the method answers with a copy and sets guideAfterWrite_. The caller then reports its
 * clipboard write to clipboardWritten(), which opens the guide if that flag is set. The guide's
 * controller is shared by the whole process, and a new one replaces the last.
 */
#include "Services/Paste/AccessibilityPermissionService.h"

#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/PermissionFlowController.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

PELU_LOGGING_CATEGORY(lcPermission, "accessibility-permission")

namespace {
// Not owned by a static: the flow's panel is a widget, so the controller must
// go while the application object still exists (see releasePermissionFlow).
QPointer<PermissionFlowController>& activeController() {
    static QPointer<PermissionFlowController> controller;
    return controller;
}

// Empty until setStandardPrompt() fills it; presentPastePermissionPrompt() treats empty as
// dismissed.
AccessibilityPermissionService::Prompt& standardPrompt() {
    static AccessibilityPermissionService::Prompt prompt;
    return prompt;
}

// Also false when there is no application object, since there is then no main thread to compare
// with.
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
// Not owned: whoever sets a replacement must keep it alive until it is replaced or reset to
// nullptr.
std::atomic<AccessibilityPermissionService*> replacementService{nullptr};
}

AccessibilityPermissionService& AccessibilityPermissionService::shared() {
    if (AccessibilityPermissionService* set = replacementService.load()) {
        return *set;
    }
    static AccessibilityPermissionService service;
    return service;
}

void AccessibilityPermissionService::setShared(AccessibilityPermissionService* service) {
    replacementService.store(service);
}

void AccessibilityPermissionService::setStandardPrompt(Prompt prompt) { standardPrompt() = std::move(prompt); }

PastePermissionChoice AccessibilityPermissionService::requestPastePermissionChoice() {
    // Clears a note left by an earlier request whose caller never reported its write, so that an
    // unrelated copy cannot open the guide.
    guideAfterWrite_ = false;
    // A missing access function counts as the right not being there, so the user is asked.
    if (permissionAccess_.preflightPostEventAccess && permissionAccess_.preflightPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    qCInfo(lcPermission) << "🔒 显示直接粘贴权限引导弹窗";
    switch (presentPastePermissionPrompt()) {
    case PastePermissionChoice::copyToClipboard:
        qCInfo(lcPermission) << "📋 用户选择复制内容到剪贴板";
        return PastePermissionChoice::copyToClipboard;
    case PastePermissionChoice::dismissed:
        qCInfo(lcPermission) << "❌ 用户关闭直接粘贴权限引导弹窗";
        return PastePermissionChoice::dismissed;
    case PastePermissionChoice::directPaste:
        break;
    }
    qCInfo(lcPermission) << "✅ 用户确认请求直接粘贴权限";
    if (permissionAccess_.requestPostEventAccess && permissionAccess_.requestPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    // The request may return false although the right is in place by now, so the state is checked
    // once more before the paste is turned into a copy.
    if (permissionAccess_.preflightPostEventAccess && permissionAccess_.preflightPostEventAccess()) {
        return PastePermissionChoice::directPaste;
    }
    // The user asked for the clip to be pasted. The keys cannot be sent, but
    // the clip can still reach the clipboard; the guide says why and that the
    // clip is there, so it waits until the caller has written it.
    guideAfterWrite_ = true;
    return PastePermissionChoice::copyToClipboard;
}

void AccessibilityPermissionService::clipboardWritten(bool written) {
    // Reading the note also clears it: the guide opens at most once per refused paste, and a copy
    // the user chose outright opens none.
    if (!std::exchange(guideAfterWrite_, false)) {
        return;
    }
    if (!written) {
        qCWarning(lcPermission) << "⚠️ 剪贴板写入失败，不显示权限引导";
        return;
    }
    if (permissionGuideOpener_) {
        permissionGuideOpener_();
    } else {
        openPostEventPermissionFlow();
    }
}

PastePermissionChoice AccessibilityPermissionService::presentPastePermissionPrompt() {
    // A prompt given to this service comes first and is called on whichever thread asks; the
    // thread check below guards only the standard window.
    if (pastePermissionPrompt_) {
        return pastePermissionPrompt_();
    }
    if (!onMainThread()) {
        qCCritical(lcPermission) << "直接粘贴权限引导弹窗需要在主线程显示";
        return PastePermissionChoice::dismissed;
    }
    if (!standardPrompt()) {
        qCWarning(lcPermission) << "⚠️ no window to ask with";
        return PastePermissionChoice::dismissed;
    }
    return standardPrompt()();
}

void AccessibilityPermissionService::openPostEventPermissionFlow() {
    // Both values are read here and captured by copy, so the queued call does not depend on this
    // service still existing.
    const QUrl appURL = FlowApplications::ownApplicationURL();
    const QString locale = L10n::shared().effectiveLanguage();
    if (onMainThread()) {
        presentPostEventPermissionFlow(appURL, locale);
    } else if (QCoreApplication::instance()) {
        // From another thread the panel is posted to the main thread and this call returns before
        // it shows. Without an application object nothing opens.
        QueuedCall::post(QCoreApplication::instance(),
                         [appURL, locale] { presentPostEventPermissionFlow(appURL, locale); });
    }
}

PermissionFlowController* AccessibilityPermissionService::activePermissionFlowController() {
    return activeController().data();
}

void AccessibilityPermissionService::releasePermissionFlow() {
    // The QPointer turns null when the controller is destroyed, so calling this twice, or with no
    // guide open, does nothing.
    delete activeController().data();
}

void AccessibilityPermissionService::presentPostEventPermissionFlow(const QUrl& appURL,
                                                                   const QString& localeIdentifier) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    // Released when the event loop ends, before the application object goes.
    static QPointer<QCoreApplication> releasingApp;
    // Connects once per application object. The pointer turns null when that object is destroyed,
    // so a later one gets its own connection even at the same address.
    if (releasingApp != app) {
        releasingApp = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { releasePermissionFlow(); });
    }
    const QPoint mouse = QCursor::pos();
    PermissionFlowConfiguration configuration{{appURL}, false, localeIdentifier};
    auto* flow = new PermissionFlowController(configuration);
    // The earlier controller goes once this one is stored; the new flow's
    // authorise step closes its panel first.
    const QPointer<PermissionFlowController> previous = activeController();
    activeController() = flow;
    // The start rectangle is a 32 by 32 square centred on the mouse: a pointer at (100, 200) gives
    // a top left corner of (84, 184).
    flow->authorize(PermissionFlowPane::accessibility, {appURL}, QRect(mouse.x() - 16, mouse.y() - 16, 32, 32));
    // If the earlier controller has already gone during authorize(), `previous` is null and the
    // delete does nothing.
    delete previous.data();
}
