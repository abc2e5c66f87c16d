#pragma once

#include <QString>
#include <optional>

// Technical data of one video file. Its stored form (one text of six
// TAB-separated fields) lives in the file's FileRecord.
struct VideoFileMetadata {
    std::optional<QString> format;
    std::optional<double> duration;  // seconds
    std::optional<QString> dimensions;
    std::optional<QString> frameRate;
    std::optional<QString> codec;
    bool isPlayable = false;

    bool operator==(const VideoFileMetadata&) const = default;
};
