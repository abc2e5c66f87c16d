/*
 * Connects the enrichment interface to the thumbnail generator and the two page metadata fetchers;
 * it keeps no state, so results and failures pass through as the helpers give them.
 */
#include "Services/Enrichment/DefaultLinkMediaEnrichment.h"

#include "Utils/Enrichment/PageMetadataFetcher.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "Utils/Video/VideoThumbnailGenerator.h"

bool DefaultLinkMediaEnrichment::canGenerateThumbnail(const QString& filePath) const {
    return VideoThumbnailGenerator::canGenerateThumbnail(filePath);
}

LinkMediaEnrichment::VideoThumbnailResult DefaultLinkMediaEnrichment::makeThumbnail(const QString& filePath) {
    const VideoThumbnailGenerator::Result result = VideoThumbnailGenerator::makeThumbnail(filePath);
    // Cover and metadata move into the interface's own struct; a missing cover stays missing.
    return VideoThumbnailResult{result.data, result.metadata};
}

std::optional<WebpageMetadata> DefaultLinkMediaEnrichment::webpageMetaViaURLSession(const QString& url) {
    return PageMetadataFetcher::getWebpageMetaViaURLSession(url);
}

std::optional<WebpageMetadata> DefaultLinkMediaEnrichment::webpageMetaViaWebview(const QString& url,
                                                                                 double timeoutSeconds) {
    // Fetching by web view is a separate call: the plain fetch above does not fall back to it, so
    // the caller chooses the order.
    return WebPageMetadataFetcher::getWebpageMetaViaWebview(url, timeoutSeconds);
}
