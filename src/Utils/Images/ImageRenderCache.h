#pragma once

#include "Utils/LruMemoryCache.h"

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

class QImageReader;

// The process-wide cache of fully decoded card images (thumbnails, link
// previews, favicons, video covers), with synchronous look-ups that decode on
// a miss and a throttled background prefetch.
class ImageRenderCache {
public:
    using Cache = LruMemoryCache<QString, QImage>;

    static constexpr qsizetype cacheCountLimit = 600;
    static constexpr qint64 cacheTotalCostLimit = 67108864;  // 64 MiB
    static constexpr int maximumConcurrentPrefetches = 2;
    static constexpr int maximumQueuedPrefetches = 32;

    // A background decode: encoded bytes or a file holding them.
    struct PrefetchRequest {
        QString key;
        std::variant<QByteArray, QUrl> payload;
    };

    struct DecodedImage {
        QImage image;
        qint64 cost = 1;
    };

    // Decodes one prefetch request in the background. Replaceable for tests.
    using PrefetchDecoder = std::function<std::optional<DecodedImage>(const PrefetchRequest&)>;

    static ImageRenderCache& shared();

    // A separate cache (tests); the process uses shared().
    explicit ImageRenderCache(PrefetchDecoder decoder = {});
    ~ImageRenderCache();
    ImageRenderCache(const ImageRenderCache&) = delete;
    ImageRenderCache& operator=(const ImageRenderCache&) = delete;

    // The decoded images; other components may remove single entries.
    Cache& cache() { return m_cache; }

    // The cached image, else the image decoded from the bytes (then cached).
    // A null image when the bytes are absent or cannot be decoded.
    QImage image(const QString& key, const std::optional<QByteArray>& data);
    // The same for an image file; an absent or empty path gives a null image.
    QImage imageAtPath(const QString& key, const std::optional<QString>& filePath);

    // Queue a background decode of bytes or of a file.
    void prefetchImage(const QString& key, const QByteArray& data);
    void prefetchImage(const QString& key, const QUrl& fileUrl);

    // Queueing rule: skipped when the key is cached, running or waiting;
    // started when fewer than 2 decodes run; queued when fewer than 32 wait;
    // dropped otherwise.
    void enqueuePrefetch(const PrefetchRequest& request);

    // Full decode at the image's own pixel size with its orientation applied.
    static std::optional<DecodedImage> predecodedImage(QImageReader& reader);
    static std::optional<DecodedImage> decodePrefetchRequest(const PrefetchRequest& request);

    // Bookkeeping, for tests and diagnostics.
    int activePrefetchCount() const;
    int pendingPrefetchCount() const;
    int scheduledPrefetchCount() const;
    // Blocks until no background decode runs or waits.
    void waitForPrefetches();
    // Drops the waiting decodes, refuses new ones and returns once the running
    // ones have ended (the process is ending). The look-ups still work.
    void stopPrefetching();

private:
    void startPrefetch(const PrefetchRequest& request);
    void finishPrefetch(const QString& key);

    Cache m_cache{cacheCountLimit, cacheTotalCostLimit};
    PrefetchDecoder m_decoder;
    QThreadPool m_pool;

    mutable std::mutex m_prefetchLock;
    std::condition_variable m_prefetchIdle;
    QSet<QString> m_scheduledPrefetchKeys;
    std::deque<PrefetchRequest> m_pendingPrefetches;
    int m_activePrefetchCount = 0;
    bool m_shuttingDown = false;
};
