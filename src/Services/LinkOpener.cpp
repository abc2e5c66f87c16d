/*
 * Hands the address to the desktop and, when that fails, raises a tray notice before returning
 * false.
 */
#include "Services/LinkOpener.h"

#include "Platform/Workspace/Workspace.h"
#include "Services/App/TrayNotices.h"

namespace LinkOpener {

bool open(const QUrl& url) {
    if (Workspace::shared().openUrl(url)) {
        return true;
    }
    TrayNotices::shared().reportOpenFailure(url);
    return false;
}

}  // namespace LinkOpener
