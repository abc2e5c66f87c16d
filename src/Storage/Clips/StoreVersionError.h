#pragma once

#include "Storage/Clips/StoreError.h"

// A store file written by another version of Pelu (another schema version):
// sound, but not for this version to read or write.
class StoreVersionError : public StoreError {
public:
    using StoreError::StoreError;
};
