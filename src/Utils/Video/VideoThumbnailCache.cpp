#include "Utils/Video/VideoThumbnailCache.h"

#include "Utils/LruMemoryCache.h"

namespace {
constexpr qsizetype kCountLimit = 128;
constexpr qint64 kCostLimit = 64 * 1024 * 1024;

LruMemoryCache<QUuid, QByteArray>& cache() {
    static LruMemoryCache<QUuid, QByteArray> instance(kCountLimit, kCostLimit);
    return instance;
}
}  // namespace

std::optional<QByteArray> VideoThumbnailCache::thumbnail(const QUuid& fileId,
                                                         const std::optional<QByteArray>& storedBytes) {
    if (storedBytes) {
        storeThumbnail(*storedBytes, fileId);
        return storedBytes;
    }
    return cache().object(fileId);
}

void VideoThumbnailCache::storeThumbnail(const QByteArray& data, const QUuid& fileId) {
    cache().insert(fileId, data, data.size());
}

qsizetype VideoThumbnailCache::countLimit() { return kCountLimit; }
qint64 VideoThumbnailCache::totalCostLimit() { return kCostLimit; }
