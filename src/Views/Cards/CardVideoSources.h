#pragma once

#include "Models/FileRecord.h"
#include "Utils/Video/VideoFileMetadata.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the cards read of a video file's cover and metadata, through the
// video caches keyed by file record.
namespace CardVideoSources {

// The cover bytes: the record's own, else the ones cached for its id.
std::optional<QByteArray> thumbnail(const FileRecord& file);
// The metadata decoded from the record, else the metadata cached for its id.
std::optional<VideoFileMetadata> metadata(const FileRecord& file);
// The stored text form of metadata (six TAB-separated fields).
QString encoded(const VideoFileMetadata& metadata);
// "--:--" without a usable duration, else "m:ss" or "h:mm:ss".
QString durationText(std::optional<double> seconds);

}  // namespace CardVideoSources
