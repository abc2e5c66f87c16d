#pragma once

#include "Utils/Enrichment/WebpageMetadata.h"

#include <QString>
#include <QUrl>
#include <optional>

// Preview data of the video site's links through its oEmbed endpoint: title,
// the largest cover (else the oEmbed thumbnail) and the site's favicon.
class YouTubePageFetcher {
public:
    static std::optional<WebpageMetadata> getYoutubeVideoMetadata(const QString& url);
    static bool isYouTubeURL(const QString& url);
    static std::optional<QString> extractVideoId(const QString& url);
    static std::optional<QUrl> makeOEmbedURL(const QString& url);
};
