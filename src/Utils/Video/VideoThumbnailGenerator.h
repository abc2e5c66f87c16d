#pragma once

#include "Utils/Video/VideoFileMetadata.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// Decides which files are videos and makes the cover and metadata of one.
// Cover sources in order: embedded artwork, a decoded frame near the start,
// the ffmpeg program (attached cover, else a frame), the desktop's thumbnail
// cache. Covers are JPEG, centre-cropped to 456:256 and fitted into 456x256.
class VideoThumbnailGenerator {
public:
    struct Result {
        std::optional<QByteArray> data;
        VideoFileMetadata metadata;
    };

    // By the file's type (from its name only) or extension; playlists are not videos.
    static bool canGenerateThumbnail(const QString& filePath);
    // Blocks; never fails.
    static Result makeThumbnail(const QString& filePath);

    static QSet<QString> supportedVideoFileTypeIdentifiers();
    static QSet<QString> supportedVideoFileExtensions();
    static QSet<QString> quickLookFallbackVideoFileExtensions();
    // The type identifier of a MIME type name, or empty.
    static QString typeIdentifierForMimeType(const QString& mimeType);
    // Seconds at which a frame is tried, in order.
    static QList<double> frameCandidateTimes(std::optional<double> duration);
    // The desktop thumbnail cache's picture of the file, when current.
    static std::optional<QByteArray> desktopThumbnailData(const QString& filePath);
};
