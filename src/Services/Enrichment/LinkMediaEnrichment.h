#pragma once

#include "Utils/Video/VideoFileMetadata.h"
#include "Utils/Enrichment/WebpageMetadata.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What the clip store's background jobs need from link and media enrichment.
// Every call blocks and is made from a background job thread, never from the
// GUI thread; implementations hop to the GUI thread themselves where they must.
class LinkMediaEnrichment {
public:
    struct VideoThumbnailResult {
        std::optional<QByteArray> data;  // JPEG cover fitted into 456x256
        VideoFileMetadata metadata;
    };

    virtual ~LinkMediaEnrichment() = default;

    // Whether the file is a video that the thumbnailer accepts. Cheap, no I/O
    // beyond reading the file's type.
    virtual bool canGenerateThumbnail(const QString& filePath) const = 0;

    // Cover and metadata of a video file; never fails (no cover, empty metadata).
    virtual VideoThumbnailResult makeThumbnail(const QString& filePath) = 0;

    // Page metadata over HTTP, or none when nothing usable could be fetched.
    virtual std::optional<WebpageMetadata> webpageMetaViaURLSession(const QString& url) = 0;

    // Page metadata from the off-screen web view, or none on failure or time-out.
    virtual std::optional<WebpageMetadata> webpageMetaViaWebview(const QString& url,
                                                                double timeoutSeconds) = 0;
};
