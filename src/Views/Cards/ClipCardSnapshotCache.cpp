/*
 * Hands out shared, read-only card snapshots, building one only when its fingerprint key is not in
 * the cache. A lookup makes the fingerprint first, and on a miss the same inputs go into the
 * snapshot constructor. Prefetching is separate: it asks the image cache for a clip's pictures
 * ahead of the build and stores no snapshot.
 */
#include "Views/Cards/ClipCardSnapshotCache.h"

#include "Storage/Files/LinkFaviconFileStorage.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Views/Cards/CardTraceMarks.h"
#include "Views/Cards/CardImageCacheKey.h"
#include "Views/Cards/CardVideoSources.h"

#include <QUrl>

ClipCardSnapshotCache& ClipCardSnapshotCache::shared() {
    static ClipCardSnapshotCache instance;
    return instance;
}

ClipCardSnapshotCache::Entry ClipCardSnapshotCache::snapshot(
    const ClipRecord& record, ColorScheme colorScheme, bool renderRichTextCardsAsPlainText,
    const std::optional<QByteArray>& videoThumbnail, const std::optional<VideoFileMetadata>& videoMetadata) {
    ClipCardSnapshotFingerprint fingerprint(record, colorScheme, renderRichTextCardsAsPlainText,
                                                        videoThumbnail, videoMetadata);
    // A hit needs a non-null snapshot that itself carries the requested key; anything else is
    // built anew.
    if (auto cached = m_cache.object(fingerprint.cacheKey); cached && *cached &&
                                                               (*cached)->fingerprint.cacheKey == fingerprint.cacheKey) {
        CardTraceMarks::log().emitEvent("card_snapshot_hit");
        return *cached;
    }
    CardTraceMarks::log().emitEvent("card_snapshot_miss");
    // Copied before the fingerprint is moved into the new snapshot, since the insert below still
    // needs it.
    const QString key = fingerprint.cacheKey;
    auto built = std::make_shared<const ClipCardSnapshot>(
        record, colorScheme, renderRichTextCardsAsPlainText, videoThumbnail, videoMetadata, std::move(fingerprint));
    ++m_buildCount;
    m_cache.insert(key, built, built->estimatedCacheCost());
    // Returns the local pointer instead of looking it up again, so the caller has its snapshot
    // even if the cache does not keep the entry.
    return built;
}

// Helps only if each key equals the one the snapshot constructor uses for the same picture; change
// both together.
void ClipCardSnapshotCache::prefetchImages(const ClipRecord& record) {
    ImageRenderCache& images = ImageRenderCache::shared();
    switch (record.type) {
    case ClipRecordType::image:
        if (record.imageThumbnail) {
            images.prefetchImage(CardImageCacheKey::imageThumbnail(record), *record.imageThumbnail);
        }
        break;
    case ClipRecordType::video:
        if (record.files && !record.files->isEmpty()) {
            const FileRecord& file = record.files->first();
            if (const auto cover = CardVideoSources::thumbnail(file)) {
                images.prefetchImage(
                    CardImageCacheKey::videoThumbnail(file.id, record.renderRevisionValue(), *cover), *cover);
            }
        }
        break;
    case ClipRecordType::link:
        if (record.linkImage) {
            images.prefetchImage(CardImageCacheKey::linkPreview(record), *record.linkImage);
        }
        // The stored bytes are requested only when no path is set, although linkFaviconImage() can
        // also fall back to them when the file gives no image.
        if (record.linkFaviconFilePath) {
            if (!record.linkFaviconFilePath->isEmpty()) {
                images.prefetchImage(CardImageCacheKey::linkFaviconFile(*record.linkFaviconFilePath),
                                     QUrl::fromLocalFile(*record.linkFaviconFilePath));
            }
        } else if (record.linkFavicon) {
            images.prefetchImage(CardImageCacheKey::linkFavicon(record), *record.linkFavicon);
        }
        break;
    // The constructor requests nothing from the image cache itself for these types.
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::files:
    case ClipRecordType::color:
        break;
    }
}
