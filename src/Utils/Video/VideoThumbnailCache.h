#pragma once

#include <QByteArray>
#include <QUuid>
#include <optional>

// Process-wide memory cache of video cover bytes, keyed by the file record's
// id (128 entries, 64 MiB at most).
class VideoThumbnailCache {
public:
    // The record's stored bytes win and refresh the cache; otherwise the
    // cached bytes of the id, or none.
    static std::optional<QByteArray> thumbnail(const QUuid& fileId,
                                               const std::optional<QByteArray>& storedBytes);
    static void storeThumbnail(const QByteArray& data, const QUuid& fileId);

    static qsizetype countLimit();
    static qint64 totalCostLimit();
};
