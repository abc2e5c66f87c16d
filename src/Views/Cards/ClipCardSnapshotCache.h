#pragma once

#include "Models/ClipRecord.h"
#include "Utils/LruMemoryCache.h"
#include "Views/Cards/ClipCardSnapshot.h"

#include <QString>

#include <memory>

// The process-wide cache of card snapshots, keyed by fingerprint text.
class ClipCardSnapshotCache {
public:
    using Entry = std::shared_ptr<const ClipCardSnapshot>;

    static constexpr qsizetype countLimit = 300;
    static constexpr qint64 totalCostLimit = 50331648;  // 48 MiB

    static ClipCardSnapshotCache& shared();

    LruMemoryCache<QString, Entry>& cache() { return m_cache; }

    // What a list cell does to render a card: the cached snapshot of the
    // fingerprint, else a newly built one stored with its cost.
    Entry snapshot(const ClipRecord& record, ColorScheme colorScheme, bool renderRichTextCardsAsPlainText,
                   const std::optional<QByteArray>& videoThumbnail,
                   const std::optional<VideoFileMetadata>& videoMetadata);

    // Queues background decodes of a clip's card images before its card shows.
    void prefetchImages(const ClipRecord& record);

    // Builds counted by snapshot() (diagnostics and tests).
    qint64 buildCount() const { return m_buildCount; }

private:
    ClipCardSnapshotCache() = default;
    LruMemoryCache<QString, Entry> m_cache{countLimit, totalCostLimit};
    qint64 m_buildCount = 0;
};
