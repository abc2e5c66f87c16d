#pragma once

#include "Models/ClipRecord.h"

class QMimeData;

// Whether a card has anything to drag, and the drag data of one that does.
namespace ClipRecordDragItemProvider {

bool canMake(const ClipRecord& record);

// The private clip-id type beside the clip's content in the standard types
// (the same formats a clipboard write offers, without the own-write marker).
// The caller owns the result; none when canMake() is false.
QMimeData* makeMimeData(const ClipRecord& record);

}  // namespace ClipRecordDragItemProvider
