/*
 * Forwards the video reads of a card to the shared video helpers: the cover and metadata go to
 * caches that get the file's id with the record's own value, while the two text functions only
 * format.
 */
#include "Views/Cards/CardVideoSources.h"

#include "Utils/Video/VideoDurationFormatter.h"
#include "Utils/Video/VideoFileMetadataCache.h"
#include "Utils/Video/VideoThumbnailCache.h"

namespace CardVideoSources {

std::optional<QByteArray> thumbnail(const FileRecord& file) {
    return VideoThumbnailCache::thumbnail(file.id, file.videoThumbnail);
}

std::optional<VideoFileMetadata> metadata(const FileRecord& file) {
    return VideoFileMetadataCache::metadata(file.id, file.videoMetadata);
}

QString encoded(const VideoFileMetadata& metadata) {
    return metadata.encoded();
}

QString durationText(std::optional<double> seconds) {
    return VideoDurationFormatter::string(seconds);
}

}  // namespace CardVideoSources
