#pragma once

class ClipRecordStorageService;
class ClipSpaceStorageService;

// The store services the spaces bar writes through: those of Services::shared(),
// or the ones a test puts in their place.
namespace SpaceStoreAccess {

ClipSpaceStorageService* spaces();
ClipRecordStorageService* clips();
// Both null: back to Services::shared().
void setForTesting(ClipSpaceStorageService* spaces, ClipRecordStorageService* clips);

}  // namespace SpaceStoreAccess
