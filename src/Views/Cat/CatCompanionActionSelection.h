#pragma once

#include "Storage/Settings/CatCompanionVariant.h"

#include <QList>

// The actions a colour may pick at random when the cat appears.
namespace CatCompanionActionSelection {
// The rows of the variant's sheet after idle and idle blink (rows 0 and 1);
// the whole sheet if that leaves none; [1] for a variant without a sheet.
// Read from the catalogue's tables, not from the loaded images.
QList<int> availableActionIDs(CatCompanionVariant variant);
}
