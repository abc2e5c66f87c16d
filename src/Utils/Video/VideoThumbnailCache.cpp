/*
 * Keeps cover bytes in one LRU cache that is created on first use and charges each entry its size
 * in bytes. A lookup that is handed stored bytes passes them through storeThumbnail() and returns
 * them; without them it answers from the cache alone.
 */
#include "Utils/Video/VideoThumbnailCache.h"

#include "Utils/LruMemoryCache.h"

namespace {
constexpr qsizetype kThumbnailCountLimit = 128;
constexpr qint64 kThumbnailCostLimit = 64 * 1024 * 1024;

LruMemoryCache<QUuid, QByteArray>& thumbnailCache() {
    static LruMemoryCache<QUuid, QByteArray> instance(kThumbnailCountLimit, kThumbnailCostLimit);
    return instance;
}
}  // namespace

std::optional<QByteArray> VideoThumbnailCache::thumbnail(const QUuid& fileId,
                                                         const std::optional<QByteArray>& storedBytes) {
    // Only presence is tested: an empty array still counts as stored and is returned.
    if (storedBytes) {
        storeThumbnail(*storedBytes, fileId);
        return storedBytes;
    }
    return thumbnailCache().object(fileId);
}

void VideoThumbnailCache::storeThumbnail(const QByteArray& data, const QUuid& fileId) {
    thumbnailCache().insert(fileId, data, data.size());
}

qsizetype VideoThumbnailCache::countLimit() { return kThumbnailCountLimit; }
qint64 VideoThumbnailCache::totalCostLimit() { return kThumbnailCostLimit; }
