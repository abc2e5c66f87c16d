#pragma once

#include "Models/ClipRecord.h"

#include <QString>

// The header title of the detail popover ("PNG Image", "3 Files", "Link").
struct ClipRecordDetailPresentation {
    static QString title(const ClipRecord& record);
};
