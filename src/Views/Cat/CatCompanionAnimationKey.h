#pragma once

#include "Storage/Settings/CatCompanionVariant.h"

// What the cat's frame loop plays; a change of either field restarts it.
struct CatCompanionAnimationKey {
    CatCompanionVariant variant;
    int actionID = 1;

    bool operator==(const CatCompanionAnimationKey& other) const {
        return variant.value == other.variant.value && actionID == other.actionID;
    }
};
