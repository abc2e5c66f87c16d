#pragma once

#include "Utils/Enrichment/WebpageMetadata.h"

#include <QString>
#include <optional>

// Page metadata over plain HTTP: one page fetch, the title and preview image
// read from it (or from the social network's crawler page), the video site's
// oEmbed route, the preview image download and the favicon.
class PageMetadataFetcher {
public:
    // Blocks. None when the text is no URL, the page cannot be fetched, or
    // nothing presentable was found.
    static std::optional<WebpageMetadata> getWebpageMetaViaURLSession(const QString& url);
    // Removes the CDN's thumbnail suffix from image addresses on its domain.
    static QString strippingCdnThumbnailSuffix(const QString& imageUrl);
};
