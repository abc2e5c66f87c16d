#pragma once

#include "Services/Enrichment/LinkMediaEnrichment.h"

// Link and media enrichment over the real fetchers and the video thumbnailer.
class DefaultLinkMediaEnrichment : public LinkMediaEnrichment {
public:
    bool canGenerateThumbnail(const QString& filePath) const override;
    VideoThumbnailResult makeThumbnail(const QString& filePath) override;
    std::optional<WebpageMetadata> webpageMetaViaURLSession(const QString& url) override;
    std::optional<WebpageMetadata> webpageMetaViaWebview(const QString& url, double timeoutSeconds) override;
};
