/*
 * Decodes images into a cache by key, either at once for a caller that needs the image or ahead of
 * time on a low-priority pool. A prefetch passes from enqueuePrefetch to startPrefetch, whose task
 * decodes, stores the image and calls finishPrefetch, which hands its slot to the oldest waiting
 * request. The waiting queue, the scheduled keys, the active count and the shutdown flag change
 * only under m_prefetchLock; decoding runs outside it.
 */
#include "Utils/Images/ImageRenderCache.h"

#include "Utils/TraceMarks.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr qint64 maximumCost = 268435456;  // 256 MiB

// Counts the bytes the bitmap holds, row padding included: a 32-bit image of 100 by 50 has 400
// bytes a line and costs 20000. The division comes first so that the product cannot overflow.
qint64 bitmapCost(const QImage& image) {
    const qint64 bytesPerLine = image.bytesPerLine();
    const qint64 height = image.height();
    if (bytesPerLine > 0 && height > maximumCost / bytesPerLine) {
        return maximumCost;
    }
    return std::clamp<qint64>(bytesPerLine * height, 1, maximumCost);
}

}  // namespace

ImageRenderCache& ImageRenderCache::shared() {
    static ImageRenderCache instance;
    return instance;
}

ImageRenderCache::ImageRenderCache(PrefetchDecoder decoder)
    : m_decoder(decoder ? std::move(decoder) : PrefetchDecoder(&ImageRenderCache::decodePrefetchRequest)) {
    m_pool.setMaxThreadCount(maximumConcurrentPrefetches);
    m_pool.setThreadPriority(QThread::LowPriority);
}

ImageRenderCache::~ImageRenderCache() { stopPrefetching(); }

// The flag is set before the wait, so a decode that ends meanwhile takes no further request in
// finishPrefetch. The lock must be free during the wait, because the running tasks need it to
// finish. Their keys stay scheduled until then; only those of the dropped requests are removed
// here.
void ImageRenderCache::stopPrefetching() {
    {
        std::lock_guard lock(m_prefetchLock);
        m_shuttingDown = true;
        for (const PrefetchRequest& request : m_pendingPrefetches) {
            m_scheduledPrefetchKeys.remove(request.key);
        }
        m_pendingPrefetches.clear();
    }
    m_pool.waitForDone();
}

std::optional<ImageRenderCache::DecodedImage> ImageRenderCache::predecodedImage(QImageReader& reader) {
    // Orientation tags are applied, and the image keeps its full pixel size.
    // A header without a pixel size is decoded at the image's natural size.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // Drawing a premultiplied 32-bit bitmap needs no conversion.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format) {
        image.convertTo(format);
    }
    // At ratio 1 the device-independent size equals the pixel size, whatever ratio the reader set.
    image.setDevicePixelRatio(1.0);
    const qint64 cost = bitmapCost(image);
    return DecodedImage{std::move(image), cost};
}

std::optional<ImageRenderCache::DecodedImage> ImageRenderCache::decodePrefetchRequest(
    const PrefetchRequest& request) {
    if (const auto* bytes = std::get_if<QByteArray>(&request.payload)) {
        QByteArray data = *bytes;
        QBuffer buffer(&data);
        if (!buffer.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QImageReader reader(&buffer);
        return predecodedImage(reader);
    }
    const QUrl& url = std::get<QUrl>(request.payload);
    // Only files on this machine are decoded; any other URL counts as a failed decode and nothing
    // is fetched.
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    QImageReader reader(url.toLocalFile());
    return predecodedImage(reader);
}

QImage ImageRenderCache::image(const QString& key, const std::optional<QByteArray>& data) {
    // Absent bytes give a null image even when the key is cached.
    if (!data) {
        return {};
    }
    // A hit is returned without comparing the bytes, so a caller whose image changes needs another
    // key or must remove the old entry.
    if (auto cached = m_cache.object(key)) {
        return *cached;
    }
    TraceInterval interval(TraceMarks::traceMarker(), "Image Decode");
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    auto decoded = predecodedImage(reader);
    // A failure is not remembered: the next look-up of this key tries to decode again.
    if (!decoded) {
        return {};
    }
    m_cache.insert(key, decoded->image, decoded->cost);
    return decoded->image;
}

QImage ImageRenderCache::imageAtPath(const QString& key, const std::optional<QString>& filePath) {
    if (!filePath || filePath->isEmpty()) {
        return {};
    }
    // As with bytes, the key alone decides a hit; neither the path nor the file's current content
    // is checked.
    if (auto cached = m_cache.object(key)) {
        return *cached;
    }
    TraceInterval interval(TraceMarks::traceMarker(), "Image File Decode");
    QImageReader reader(*filePath);
    auto decoded = predecodedImage(reader);
    if (!decoded) {
        return {};
    }
    m_cache.insert(key, decoded->image, decoded->cost);
    return decoded->image;
}

void ImageRenderCache::prefetchImage(const QString& key, const QByteArray& data) {
    enqueuePrefetch(PrefetchRequest{key, data});
}

void ImageRenderCache::prefetchImage(const QString& key, const QUrl& fileUrl) {
    enqueuePrefetch(PrefetchRequest{key, fileUrl});
}

void ImageRenderCache::enqueuePrefetch(const PrefetchRequest& request) {
    if (m_cache.contains(request.key)) {
        return;
    }
    bool start = false;
    {
        std::lock_guard lock(m_prefetchLock);
        // The set holds running and waiting keys alike, so one test covers both.
        if (m_shuttingDown || m_scheduledPrefetchKeys.contains(request.key)) {
            return;
        }
        // The slot is taken under the lock, before the task starts, so requests arriving together
        // cannot both claim the last one. Given 35 different keys while no decode ends, 2 start,
        // 32 wait and the last is dropped.
        if (m_activePrefetchCount < maximumConcurrentPrefetches) {
            m_scheduledPrefetchKeys.insert(request.key);
            ++m_activePrefetchCount;
            start = true;
        } else if (qsizetype(m_pendingPrefetches.size()) < maximumQueuedPrefetches) {
            m_scheduledPrefetchKeys.insert(request.key);
            m_pendingPrefetches.push_back(request);
        }
        // Otherwise the request is dropped and its key is not recorded.
    }
    if (start) {
        startPrefetch(request);
    }
}

void ImageRenderCache::startPrefetch(const PrefetchRequest& request) {
    m_pool.start([this, request] {
        std::optional<DecodedImage> decoded;
        {
            TraceInterval interval(TraceMarks::traceMarker(), "Image Prefetch Decode");
            decoded = m_decoder(request);
        }
        // The image is stored before finishPrefetch, so waitForPrefetches cannot wake ahead of the
        // insert. A failed decode must get there too, or its slot and key would stay taken.
        if (decoded) {
            m_cache.insert(request.key, std::move(decoded->image), decoded->cost);
        }
        finishPrefetch(request.key);
    });
}

// A slot that passes to a waiting request leaves the active count as it is: 2 running and 5
// waiting become 2 and 4. The count falls only when nothing waits or the cache is shutting down.
// The next task is started after the lock is released.
void ImageRenderCache::finishPrefetch(const QString& key) {
    std::optional<PrefetchRequest> next;
    {
        std::lock_guard lock(m_prefetchLock);
        m_scheduledPrefetchKeys.remove(key);
        if (m_pendingPrefetches.empty() || m_shuttingDown) {
            m_activePrefetchCount = std::max(m_activePrefetchCount - 1, 0);
        } else {
            next = std::move(m_pendingPrefetches.front());
            m_pendingPrefetches.pop_front();
        }
        if (m_activePrefetchCount == 0 && m_pendingPrefetches.empty()) {
            m_prefetchIdle.notify_all();
        }
    }
    if (next) {
        startPrefetch(*next);
    }
}

int ImageRenderCache::activePrefetchCount() const {
    std::lock_guard lock(m_prefetchLock);
    return m_activePrefetchCount;
}

int ImageRenderCache::pendingPrefetchCount() const {
    std::lock_guard lock(m_prefetchLock);
    return int(m_pendingPrefetches.size());
}

int ImageRenderCache::scheduledPrefetchCount() const {
    std::lock_guard lock(m_prefetchLock);
    return int(m_scheduledPrefetchKeys.size());
}

void ImageRenderCache::waitForPrefetches() {
    std::unique_lock lock(m_prefetchLock);
    // The condition is tested under the lock before sleeping and after each wake, so an idle cache
    // returns at once.
    m_prefetchIdle.wait(lock, [this] { return m_activePrefetchCount == 0 && m_pendingPrefetches.empty(); });
}
