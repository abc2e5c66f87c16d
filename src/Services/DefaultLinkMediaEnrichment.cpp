/*
 * Answers the enrichment interface by passing each call to a static helper: the thumbnail
 * generator for video files, and the two metadata spiders for pages.
 */
#include "Services/DefaultLinkMediaEnrichment.h"

#include "Utils/MetadataSpider.h"
#include "Utils/MetadataSpiderWebView.h"
#include "Utils/VideoThumbnailGenerator.h"

bool DefaultLinkMediaEnrichment::canGenerateThumbnail(const QString& filePath) const {
    return VideoThumbnailGenerator::canGenerateThumbnail(filePath);
}

LinkMediaEnrichment::VideoThumbnailResult DefaultLinkMediaEnrichment::makeThumbnail(const QString& filePath) {
    const VideoThumbnailGenerator::Result result = VideoThumbnailGenerator::makeThumbnail(filePath);
    // The generator's own result type is repacked into the interface's struct, so callers need not
    // know the generator.
    return VideoThumbnailResult{result.data, result.metadata};
}

std::optional<WebpageMetadata> DefaultLinkMediaEnrichment::webpageMetaViaURLSession(const QString& url) {
    return MetadataSpider::getWebpageMetaViaURLSession(url);
}

std::optional<WebpageMetadata> DefaultLinkMediaEnrichment::webpageMetaViaWebview(const QString& url,
                                                                                 double timeoutSeconds) {
    // The time limit is passed on unchanged; no second limit is applied here.
    return MetadataSpiderWebView::getWebpageMetaViaWebview(url, timeoutSeconds);
}
