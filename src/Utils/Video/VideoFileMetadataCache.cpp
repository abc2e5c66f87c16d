/*
 * Keeps decoded metadata in one LRU cache that is created on first use and shared by reads and
 * stores. Both entry points decode the stored text first and cache only what decodes. They differ
 * when decoding fails: a read falls back to the cached entry, a store removes it.
 */
#include "Utils/Video/VideoFileMetadataCache.h"

#include "Utils/LruMemoryCache.h"

#include <algorithm>

namespace {
constexpr qsizetype kCountLimit = 512;
constexpr qint64 kCostLimit = 2 * 1024 * 1024;

LruMemoryCache<QUuid, VideoFileMetadata>& metadataCache() {
    static LruMemoryCache<QUuid, VideoFileMetadata> instance(kCountLimit, kCostLimit);
    return instance;
}

void store(const QUuid& id, const VideoFileMetadata& metadata) {
    // The cost is the UTF-8 size of the value encoded again, not the memory the decoded fields
    // take.
    const qint64 cost = std::max<qint64>(1, metadata.encoded().toUtf8().size());
    metadataCache().insert(id, metadata, cost);
}
}  // namespace

std::optional<VideoFileMetadata> VideoFileMetadataCache::metadata(
    const QUuid& fileId, const std::optional<QString>& storedText) {
    if (const auto decoded = VideoFileMetadata::fromEncoded(storedText)) {
        store(fileId, *decoded);
        return decoded;
    }
    return metadataCache().object(fileId);
}

void VideoFileMetadataCache::storeEncodedMetadata(const QString& storedText, const QUuid& fileId) {
    if (const auto decoded = VideoFileMetadata::fromEncoded(storedText)) {
        store(fileId, *decoded);
    } else {
        metadataCache().remove(fileId);
    }
}

qsizetype VideoFileMetadataCache::countLimit() { return kCountLimit; }
qint64 VideoFileMetadataCache::totalCostLimit() { return kCostLimit; }
