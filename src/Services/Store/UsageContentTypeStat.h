#pragma once

#include "Models/ClipRecordType.h"

#include <QtGlobal>

// How many copies were of one content type.
struct UsageContentTypeStat {
    ClipRecordType contentType = ClipRecordType::text;
    qint64 count = 0;

    bool operator==(const UsageContentTypeStat&) const = default;
};
