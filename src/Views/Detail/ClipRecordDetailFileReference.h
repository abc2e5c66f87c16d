#pragma once

#include <QString>

// A file or folder the detail popover reveals: its normalised absolute path.
struct ClipRecordDetailFileReference {
    QString path;

    bool operator==(const ClipRecordDetailFileReference&) const = default;
};
