/*
 * Binds the permission test and the request to one availability check, made anew at each call.
 */
#include "Services/Paste/PastePermissionAccess.h"

#include "Platform/KeyEvents/KeyEventPoster.h"

PastePermissionAccess PastePermissionAccess::live() {
    return PastePermissionAccess{
        [] { return KeyEventPoster::shared().isAvailable(); },
        [] { return KeyEventPoster::shared().isAvailable(); },
    };
}
