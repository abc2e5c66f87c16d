#pragma once

#include "Utils/Video/VideoFileMetadata.h"

#include <QUuid>
#include <optional>

// Process-wide memory cache of decoded video metadata, keyed by the file
// record's id (512 entries, 2 MiB of stored text at most).
class VideoFileMetadataCache {
public:
    // The record's stored text wins: when it decodes, the value is cached and
    // returned; otherwise the cached value of the id, or none.
    static std::optional<VideoFileMetadata> metadata(const QUuid& fileId,
                                                     const std::optional<QString>& storedText);
    // Caches the decoded text under the id, or drops the id's entry when the
    // text does not decode.
    static void storeEncodedMetadata(const QString& storedText, const QUuid& fileId);

    static qsizetype countLimit();
    static qint64 totalCostLimit();
};
