/*
 * Checks an image cache that decodes on lookup and can also decode ahead of time on other threads,
 * together with its LRU store and the cost function that prices decoded images. Most tests build
 * small images in memory with solid(), turn them into file bytes with encode(), then read back
 * sizes, costs and cache membership. The throttling and failure tests for prefetching replace the
 * real decoder with GatedDecoder, which holds each decode until a permit is released, so running
 * and waiting counts can be read while nothing moves. Those tests must release enough permits
 * before waitForPrefetches(), or the wait never ends.
 */
#include "Utils/Images/ImageCacheCost.h"
#include "Utils/Images/ImageRenderCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

namespace {

// The transformation is handed to the writer, which records it beside the pixels for formats that
// support it; the image itself is not turned. A failed write is recorded with EXPECT because
// ASSERT cannot be used in a function that returns a value.
QByteArray encode(const QImage& image, const char* format,
                  QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transform);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// RGB32 takes 4 bytes per pixel, so rows need no padding and the decoded cost is simply width * 4
// * height.
QImage solid(int width, int height, QColor color = Qt::red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace

TEST(ImageRenderCache, AbsentDataOrPathReturnsNothingWithoutTouchingTheCache) {
    ImageRenderCache cache;
    cache.cache().insert(QStringLiteral("k"), solid(2, 2), 16);
    EXPECT_TRUE(cache.image(QStringLiteral("k"), std::nullopt).isNull());
    EXPECT_TRUE(cache.imageAtPath(QStringLiteral("k"), std::nullopt).isNull());
    EXPECT_TRUE(cache.imageAtPath(QStringLiteral("k"), QString()).isNull());
    // Present data finds the cached entry without decoding the (bad) bytes.
    EXPECT_EQ(cache.image(QStringLiteral("k"), QByteArray("garbage")).size(), QSize(2, 2));
}

TEST(ImageRenderCache, LookupDecodesOnceAndAgainAfterRemoval) {
    ImageRenderCache cache;
    const QByteArray png = encode(solid(30, 10), "png");
    const QImage first = cache.image(QStringLiteral("a"), png);
    ASSERT_EQ(first.size(), QSize(30, 10));
    // The cost is that of the decoded pixels, 1200 bytes here, not the length of the PNG data.
    EXPECT_EQ(cache.cache().totalCost(), 30 * 4 * 10);
    // Same key, other bytes: the cached image comes back untouched.
    const QImage second = cache.image(QStringLiteral("a"), encode(solid(5, 5), "png"));
    // cacheKey() identifies the pixel data, so equal keys prove that the same image came back and
    // not a second decode that happens to look alike.
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    cache.cache().remove(QStringLiteral("a"));
    // With the entry gone, the key no longer hides the new bytes, so they are decoded and give 5
    // by 5.
    EXPECT_EQ(cache.image(QStringLiteral("a"), encode(solid(5, 5), "png")).size(), QSize(5, 5));
}

TEST(ImageRenderCache, UndecodableInputIsNotCached) {
    ImageRenderCache cache;
    EXPECT_TRUE(cache.image(QStringLiteral("bad"), QByteArray("not an image")).isNull());
    EXPECT_TRUE(cache.imageAtPath(QStringLiteral("missing"), QStringLiteral("/no/such/file.png")).isNull());
    // A failure must leave no entry behind, otherwise good data arriving later under the same key
    // would never be decoded.
    EXPECT_EQ(cache.cache().count(), 0);
}

TEST(ImageRenderCache, OrientationIsAppliedAtFullSize) {
    ImageRenderCache cache;
    // The stored pixels are 40 by 20 and the quarter turn is metadata, so the decoder has to apply
    // it, which swaps the sides to 20 by 40.
    const QByteArray jpeg = encode(solid(40, 20), "jpeg", QImageIOHandler::TransformationRotate90);
    const QImage image = cache.image(QStringLiteral("rotated"), jpeg);
    EXPECT_EQ(image.size(), QSize(20, 40));
    // Equal to the pixel size only while the device pixel ratio is 1, so this also pins the ratio.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(20, 40));
}

TEST(ImageRenderCache, ImageWithoutHeaderSizeIsDecodedAtNaturalSize) {
    // The icns reader reports no size before decoding.
    const QByteArray icns = encode(solid(64, 64, Qt::blue), "icns");
    {
        QBuffer probe;
        probe.setData(icns);
        probe.open(QIODevice::ReadOnly);
        // A precondition of the test: if the reader could tell the size up front, the path for
        // unknown sizes would not be reached.
        ASSERT_FALSE(QImageReader(&probe).size().isValid());
    }
    ImageRenderCache cache;
    const QImage image = cache.image(QStringLiteral("icns"), icns);
    ASSERT_FALSE(image.isNull());
    // The expected size comes from Qt's own decode of the same bytes, so the test does not depend
    // on which size the icns plugin delivers.
    EXPECT_EQ(image.size(), QImage::fromData(icns).size());
    EXPECT_GT(image.width(), 1);
}

TEST(ImageRenderCache, FileLookupDecodesAndCaches) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favicon.png"));
    ASSERT_TRUE(solid(16, 16).save(path));
    ImageRenderCache cache;
    // Key and path are separate arguments; the entry is stored under the key the caller built,
    // prefix included.
    const QString key = QStringLiteral("link-favicon-file:") + path;
    EXPECT_EQ(cache.imageAtPath(key, path).size(), QSize(16, 16));
    EXPECT_TRUE(cache.cache().contains(key));
}

TEST(ImageRenderCache, EntryLargerThanTheCostLimitIsReturnedButNotKept) {
    ImageRenderCache cache;
    cache.cache().setTotalCostLimit(1000);
    cache.cache().insert(QStringLiteral("small"), solid(2, 2), 16);
    // Decoded, this image costs 100 * 4 * 100 = 40000 against a limit of 1000, so it can never
    // fit.
    const QImage big = cache.image(QStringLiteral("big"), encode(solid(100, 100), "png"));
    EXPECT_EQ(big.size(), QSize(100, 100));
    EXPECT_EQ(big.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_FALSE(cache.cache().contains(QStringLiteral("big")));
    // An entry that cannot fit must not push out others in a vain attempt to make room.
    EXPECT_TRUE(cache.cache().contains(QStringLiteral("small")));
}

TEST(LruMemoryCache, EvictsLeastRecentlyUsedByCountAndCost) {
    // Limits are 3 entries and a total cost of 100; whichever is exceeded first causes eviction.
    LruMemoryCache<QString, int> cache(3, 100);
    cache.insert("a", 1, 10);
    cache.insert("b", 2, 10);
    cache.insert("c", 3, 10);
    ASSERT_TRUE(cache.object("a"));  // a becomes the most recent
    // After the read of a, the order from oldest is b, c, a. A fourth entry breaks the count
    // limit, so b leaves and c, a, d remain at cost 30.
    cache.insert("d", 4, 10);
    EXPECT_FALSE(cache.contains("b"));
    // contains() does not count as a use: a stays older than d here, which is why a and not d is
    // evicted by the next insert.
    EXPECT_TRUE(cache.contains("a"));
    cache.insert("e", 5, 85);  // over cost: the oldest leave until it fits
    // 30 + 85 = 115; dropping c gives 105, still too much, and dropping a gives 95, which fits.
    EXPECT_EQ(cache.totalCost(), 95);
    EXPECT_TRUE(cache.contains("e"));
    EXPECT_TRUE(cache.contains("d"));
    EXPECT_FALSE(cache.contains("c"));
    EXPECT_FALSE(cache.contains("a"));
    cache.insert("d", 6, 101);  // too large: the old entry goes, nothing is kept
    EXPECT_FALSE(cache.contains("d"));
    // 95 minus the 10 of the old d leaves e alone at 85.
    EXPECT_EQ(cache.totalCost(), 85);
}

TEST(ImageCacheCost, DecodedBytes) {
    QImage hiDpi(20, 20, QImage::Format_ARGB32);
    hiDpi.setDevicePixelRatio(2.0);  // 10 by 10 points
    // Pixels count, not points: 20 * 20 * 4 = 1600, where 10 by 10 points would give 400.
    EXPECT_EQ(ImageCacheCost::decodedBytes(hiDpi), 1600);
    // Without pixel sizes the points are used, and each side is rounded up to 1, so the smallest
    // cost is 1 * 1 * 4 = 4.
    EXPECT_EQ(ImageCacheCost::decodedBytes(QList<QSize>{}, QSizeF(0.5, 0.5)), 4);
    EXPECT_EQ(ImageCacheCost::decodedBytes(QImage()), 4);
    // Points above pixels: the point size counts (rounded up).
    EXPECT_EQ(ImageCacheCost::decodedBytes(QList<QSize>{QSize(2, 2)}, QSizeF(9.2, 10)), 400);
    // 2^20 * 2^20 * 4 is 2^42 bytes; the result is held at the maximum instead.
    EXPECT_EQ(ImageCacheCost::decodedBytes(QList<QSize>{QSize(1 << 20, 1 << 20)}, QSizeF(1, 1)),
              ImageCacheCost::maximumBytes);
    // Neither NaN nor 1e300 can be converted to an integer with a defined result, so such sizes
    // must end at the maximum before any conversion.
    EXPECT_EQ(ImageCacheCost::decodedBytes(QList<QSize>{}, QSizeF(qQNaN(), 1e300)),
              ImageCacheCost::maximumBytes);
    EXPECT_EQ(ImageCacheCost::decodedBytes(QPixmap()), 4);
}

TEST(ImageRenderCache, BitmapCostIsBytesPerRowTimesHeight) {
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QBuffer buffer;
    buffer.setData(encode(image, "png"));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const auto decoded = ImageRenderCache::predecodedImage(reader);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image.bytesPerLine(), 400);
    // 100 pixels * 4 bytes = 400 per row, times 50 rows = 20000.
    EXPECT_EQ(decoded->cost, 20000);
}

namespace {

// A decoder that blocks until the test lets it go, one release per decode.
struct GatedDecoder {
    // Starts at zero, so the first decode already blocks.
    std::counting_semaphore<64> gate{0};
    std::atomic<int> started{0};
    // Guards order, which is appended to from several worker threads.
    std::mutex orderLock;
    QStringList order;

    // The returned function captures this, so the decoder must outlive the cache. The tests
    // declare it before the cache, which makes it the later of the two to be destroyed.
    ImageRenderCache::PrefetchDecoder function() {
        return [this](const ImageRenderCache::PrefetchRequest& request)
                   -> std::optional<ImageRenderCache::DecodedImage> {
            {
                // The lock is confined to this block: held across the wait on the gate, it would
                // keep a second decode from logging its key.
                std::lock_guard lock(orderLock);
                order.append(request.key);
            }
            // Counted after the key is logged, so once started reaches n, order holds at least n
            // keys.
            ++started;
            gate.acquire();
            if (request.key.startsWith(QStringLiteral("fail"))) {
                return std::nullopt;
            }
            return ImageRenderCache::DecodedImage{solid(1, 1), 4};
        };
    }
};

// Polls with a sleep of at least 1 ms between 2000 tries, so it gives up after two seconds or a
// little more. The last check catches a condition that became true during the final sleep.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) {
            return true;
        }
        QThread::msleep(1);
    }
    return condition();
}

}  // namespace

TEST(ImageRenderCachePrefetch, ThrottlesToTwoRunningAndThirtyTwoWaiting) {
    GatedDecoder decoder;
    ImageRenderCache cache(decoder.function());
    // Of the 40 keys, 0 and 1 run, 2 to 33 fill the 32 waiting places, and 34 to 39 are dropped.
    for (int i = 0; i < 40; ++i) {
        cache.prefetchImage(QStringLiteral("key-%1").arg(i), QByteArray("x"));
    }
    // Workers start on their own time, so wait for both; after that they are blocked at the gate
    // and the counts stand still.
    ASSERT_TRUE(waitFor([&] { return decoder.started == 2; }));
    EXPECT_EQ(cache.activePrefetchCount(), 2);
    EXPECT_EQ(cache.pendingPrefetchCount(), 32);
    EXPECT_EQ(cache.scheduledPrefetchCount(), 34);

    // Running, waiting and dropped keys.
    cache.prefetchImage(QStringLiteral("key-0"), QByteArray("x"));
    cache.prefetchImage(QStringLiteral("key-20"), QByteArray("x"));
    EXPECT_EQ(cache.pendingPrefetchCount(), 32);

    // One permit ends one decode; the freed slot takes the next waiting request, leaving 2 running
    // and 31 waiting.
    decoder.gate.release(1);
    ASSERT_TRUE(waitFor([&] { return decoder.started == 3; }));
    EXPECT_EQ(cache.activePrefetchCount(), 2);
    EXPECT_EQ(cache.pendingPrefetchCount(), 31);
    // A dropped key is considered afresh once there is room.
    cache.prefetchImage(QStringLiteral("key-39"), QByteArray("x"));
    EXPECT_EQ(cache.pendingPrefetchCount(), 32);

    // Enough for the 2 running and 32 waiting decodes. The earlier permit has been used up by now,
    // so the count stays within the 64 the semaphore is declared for.
    decoder.gate.release(64);
    cache.waitForPrefetches();
    EXPECT_EQ(cache.activePrefetchCount(), 0);
    EXPECT_EQ(cache.scheduledPrefetchCount(), 0);
    std::lock_guard lock(decoder.orderLock);
    // The 34 requests accepted at first plus key-39; keys 34 to 38 were dropped and not asked for
    // again.
    ASSERT_EQ(decoder.order.size(), 35);
    for (int i = 0; i < 34; ++i) {
        EXPECT_TRUE(decoder.order.contains(QStringLiteral("key-%1").arg(i)));
    }
    // Waiting requests start in arrival order (two threads may swap
    // neighbours when they log their start).
    EXPECT_TRUE(decoder.order.mid(2, 2).contains(QStringLiteral("key-2")));
    EXPECT_TRUE(decoder.order.mid(33, 2).contains(QStringLiteral("key-39")));
    EXPECT_TRUE(cache.cache().contains(QStringLiteral("key-33")));
}

TEST(ImageRenderCachePrefetch, CachedKeysAreSkippedAndFailuresReleaseTheirSlot) {
    GatedDecoder decoder;
    ImageRenderCache cache(decoder.function());
    cache.cache().insert(QStringLiteral("cached"), solid(1, 1), 4);
    cache.prefetchImage(QStringLiteral("cached"), QByteArray("x"));
    // Read without waiting: a cached key is turned away in the call itself, before anything is
    // scheduled.
    EXPECT_EQ(cache.scheduledPrefetchCount(), 0);

    cache.prefetchImage(QStringLiteral("fail-1"), QByteArray("x"));
    cache.prefetchImage(QStringLiteral("fail-2"), QByteArray("x"));
    // Only two decodes run at once and the two failures come first, so this one gets its turn only
    // if a failed decode gives up its slot.
    cache.prefetchImage(QStringLiteral("ok"), QByteArray("x"));
    decoder.gate.release(3);
    cache.waitForPrefetches();
    EXPECT_FALSE(cache.cache().contains(QStringLiteral("fail-1")));
    EXPECT_TRUE(cache.cache().contains(QStringLiteral("ok")));
    // Three starts for four requests confirm that the cached key never reached the decoder.
    EXPECT_EQ(decoder.started, 3);
}

TEST(ImageRenderCachePrefetch, RealDecodeOfBytesAndFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.png"));
    ASSERT_TRUE(solid(8, 6).save(path));
    ImageRenderCache cache;
    cache.prefetchImage(QStringLiteral("bytes"), encode(solid(3, 4), "png"));
    // A prefetch source is either raw bytes or a file URL; both end up in the cache under the key
    // given here.
    cache.prefetchImage(QStringLiteral("file"), QUrl::fromLocalFile(path));
    cache.prefetchImage(QStringLiteral("bad"), QByteArray("nope"));
    cache.waitForPrefetches();
    EXPECT_EQ(cache.cache().object(QStringLiteral("bytes"))->size(), QSize(3, 4));
    EXPECT_EQ(cache.cache().object(QStringLiteral("file"))->size(), QSize(8, 6));
    EXPECT_FALSE(cache.cache().contains(QStringLiteral("bad")));
}
