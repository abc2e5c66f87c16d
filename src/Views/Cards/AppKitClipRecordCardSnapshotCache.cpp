/*
 * Hands out shared, immutable card snapshots, building one only when no cached entry matches the
 * fingerprint of the inputs. Separately, it warms the decoded-image cache for a record, so that
 * images can be requested before its card is drawn. The two paths share no state: snapshot() works
 * on m_cache, while prefetchImages() passes keys and sources to ImageRenderCache.
 */
#include "Views/Cards/AppKitClipRecordCardSnapshotCache.h"

#include "Storage/LinkFaviconFileStorage.h"
#include "Utils/ImageRenderCache.h"
#include "Views/Cards/AppKitCardPerformanceSignposts.h"
#include "Views/Cards/AppKitCardImageCacheKey.h"
#include "Views/Cards/CardVideoSources.h"

#include <QUrl>

AppKitClipRecordCardSnapshotCache& AppKitClipRecordCardSnapshotCache::shared() {
    static AppKitClipRecordCardSnapshotCache instance;
    return instance;
}

AppKitClipRecordCardSnapshotCache::Entry AppKitClipRecordCardSnapshotCache::snapshot(
    const ClipRecord& record, ColorScheme colorScheme, bool renderRichTextCardsAsPlainText,
    const std::optional<QByteArray>& videoThumbnail, const std::optional<VideoFileMetadata>& videoMetadata) {
    AppKitClipRecordCardSnapshotFingerprint fingerprint(record, colorScheme, renderRichTextCardsAsPlainText,
                                                        videoThumbnail, videoMetadata);
    // An entry counts as a hit only if its pointer is set and the snapshot's own key equals the
    // one asked for; anything else is rebuilt and inserted under that key.
    if (auto cached = m_cache.object(fingerprint.cacheKey); cached && *cached &&
                                                               (*cached)->fingerprint.cacheKey == fingerprint.cacheKey) {
        AppKitCardPerformanceSignposts::log().emitEvent("card_snapshot_hit");
        return *cached;
    }
    AppKitCardPerformanceSignposts::log().emitEvent("card_snapshot_miss");
    // Copied before the fingerprint is moved into the snapshot below; afterwards its key could no
    // longer be relied on for the insert.
    const QString key = fingerprint.cacheKey;
    auto built = std::make_shared<const AppKitClipRecordCardSnapshot>(
        record, colorScheme, renderRichTextCardsAsPlainText, videoThumbnail, videoMetadata, std::move(fingerprint));
    ++m_buildCount;
    m_cache.insert(key, built, built->estimatedCacheCost());
    // The caller shares ownership, so the snapshot stays valid even if the cache drops its entry.
    return built;
}

void AppKitClipRecordCardSnapshotCache::prefetchImages(const ClipRecord& record) {
    ImageRenderCache& images = ImageRenderCache::shared();
    switch (record.type) {
    case ClipRecordType::image:
        if (record.imageThumbnail) {
            images.prefetchImage(AppKitCardImageCacheKey::imageThumbnail(record), *record.imageThumbnail);
        }
        break;
    case ClipRecordType::video:
        // Only the first file's cover is prefetched, and a record without files is skipped.
        if (record.files && !record.files->isEmpty()) {
            const FileRecord& file = record.files->first();
            if (const auto cover = CardVideoSources::thumbnail(file)) {
                images.prefetchImage(
                    AppKitCardImageCacheKey::videoThumbnail(file.id, record.renderRevisionValue(), *cover), *cover);
            }
        }
        break;
    case ClipRecordType::link:
        if (record.linkImage) {
            images.prefetchImage(AppKitCardImageCacheKey::linkPreview(record), *record.linkImage);
        }
        // A stored path takes precedence over favicon bytes. The bytes are used only when no path
        // is set; a path that is set but empty prefetches nothing.
        if (record.linkFaviconFilePath) {
            if (!record.linkFaviconFilePath->isEmpty()) {
                images.prefetchImage(AppKitCardImageCacheKey::linkFaviconFile(*record.linkFaviconFilePath),
                                     QUrl::fromLocalFile(*record.linkFaviconFilePath));
            }
        } else if (record.linkFavicon) {
            images.prefetchImage(AppKitCardImageCacheKey::linkFavicon(record), *record.linkFavicon);
        }
        break;
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::files:
    case ClipRecordType::color:
        break;
    }
}
