/*
 * Gathers a page's title, image and favicon from its fetched HTML. The generic fetch comes first
 * for each parsable address; a Twitter address may then swap in another document, and a YouTube
 * address is answered by its own helper alone. A result with nothing to present becomes no result.
 */
#include "Utils/MetadataSpider.h"

#include "Utils/EnrichmentSettings.h"
#include "Utils/HTMLUtils.h"
#include "Utils/LinkFaviconFinder.h"
#include "Utils/MainWindowPerformanceSignposts.h"
#include "Utils/Logging.h"
#include "Utils/Request.h"
#include "Utils/SpiderBoys/TwitterSpiderBoy.h"
#include "Utils/SpiderBoys/YouTubeSpiderBoy.h"


PELU_LOGGING_CATEGORY(lcMetadataSpider, "metadata-spider")

QString MetadataSpider::strippingCdnThumbnailSuffix(const QString& imageUrl) {
    const QString domain = EnrichmentSettings::videoCdnDomain();
    // The empty test matters because contains() is true for an empty text, which would let the
    // removal touch addresses of any host.
    if (!domain.isEmpty() && imageUrl.contains(domain)) {
        return QString(imageUrl).remove(QStringLiteral("@100w_100h_1c.png"));
    }
    return imageUrl;
}

std::optional<WebpageMetadata> MetadataSpider::getWebpageMetaViaURLSession(const QString& url) {
    SignpostInterval interval(MainWindowPerformanceSignposts::signposter(), "URL Metadata Fetch");
    qCInfo(lcMetadataSpider).noquote() << "🌐 开始获取网页元数据: " + url;
    if (!Request::isParsableURL(url)) {
        qCCritical(lcMetadataSpider).noquote() << "❌ 无法解析链接 URL: " + url;
        return std::nullopt;
    }
    const QUrl pageUrl(url, QUrl::StrictMode);

    std::optional<HtmlDocument> document = Request::fetchHTML(url);
    if (!document) {
        return std::nullopt;
    }
    std::optional<QString> title = HTMLUtils::getTitle(*document);
    std::optional<QString> imageAddress = HTMLUtils::getMetaImage(*document);

    if (TwitterSpiderBoy::isTwitterURL(url)) {
        // Title and image are read again from the replacement document; without one, the values
        // from the generic page stay.
        if (auto special = TwitterSpiderBoy::getDocument(url)) {
            document = special;
            title = HTMLUtils::getTitle(*document);
            imageAddress = HTMLUtils::getMetaImage(*document);
        }
    }

    if (YouTubeSpiderBoy::isYouTubeURL(url)) {
        const auto id = YouTubeSpiderBoy::extractVideoId(url);
        // From here on a YouTube address has no way back to the generic values: a missing id or
        // empty metadata ends in no result.
        if (!id || id->isEmpty()) {
            return std::nullopt;
        }
        auto video = YouTubeSpiderBoy::getYoutubeVideoMetadata(url);
        if (video && video->hasPresentationMetadata()) {
            return video;
        }
        return std::nullopt;
    }

    WebpageMetadata metadata;
    metadata.title = title;
    if (imageAddress) {
        metadata.image = Request::fetchImage(strippingCdnThumbnailSuffix(*imageAddress), url);
    }
    // For Twitter this is the replacement document, if there was one.
    metadata.favicon = LinkFaviconFinder::fetchFaviconData(pageUrl, document);

    if (!metadata.hasPresentationMetadata()) {
        MainWindowPerformanceSignposts::signposter().emitEvent("URL Metadata Empty");
        return std::nullopt;
    }
    return metadata;
}
