#include "Services/AccessibilityPermissionService.h"

#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Utils/Logging.h"

PELU_LOGGING_CATEGORY(lcPermission, "accessibility-permission-service")

AccessibilityPermissionService& AccessibilityPermissionService::shared() {
    static AccessibilityPermissionService service;
    return service;
}

AccessibilityPermissionService::PastePermissionChoice AccessibilityPermissionService::requestPastePermissionChoice() {
    if (KeyEventPoster::shared().isAvailable()) {
        return PastePermissionChoice::directPaste;
    }
    qCWarning(lcPermission) << "⚠️ X 服务器不支持 XTEST，无法发送粘贴按键，仅复制到剪贴板";
    return PastePermissionChoice::copyToPasteboard;
}
