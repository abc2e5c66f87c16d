/*
 * Hands callers the two store services, looked up afresh on each call: a test's override wins,
 * then the shared Services, and the result is null when neither is there, so callers check it.
 */
#include "Views/Spaces/SpaceStoreAccess.h"

#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Shell/Services.h"

namespace SpaceStoreAccess {

namespace {
// Not owned: whoever sets an override keeps it alive until it is replaced.
ClipSpaceStorageService* spacesOverride = nullptr;
ClipRecordStorageService* clipsOverride = nullptr;
}  // namespace

ClipSpaceStorageService* spaces() {
    if (spacesOverride) return spacesOverride;
    Services* services = Services::shared();
    return services ? services->clipSpaceStorageService.get() : nullptr;
}

ClipRecordStorageService* clips() {
    if (clipsOverride) return clipsOverride;
    Services* services = Services::shared();
    return services ? services->clipRecordStorageService.get() : nullptr;
}

void setForTesting(ClipSpaceStorageService* spaces, ClipRecordStorageService* clips) {
    spacesOverride = spaces;
    clipsOverride = clips;
}

}  // namespace SpaceStoreAccess
