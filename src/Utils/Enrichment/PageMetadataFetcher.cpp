/*
 * Collects title, preview image and favicon for a link, routing it by host. The plain page is
 * fetched first for every link; a social link then has its values replaced by those of the crawler
 * page, and a video link leaves through the oEmbed route. The remaining links get their image and
 * favicon downloaded here, and a result with nothing to present becomes none.
 */
#include "Utils/Enrichment/PageMetadataFetcher.h"

#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Utils/Html/HTMLUtils.h"
#include "Utils/Enrichment/LinkFaviconLocator.h"
#include "Utils/TraceMarks.h"
#include "Base/Logging.h"
#include "Utils/Enrichment/Request.h"
#include "Utils/Enrichment/Fetchers/TwitterPageFetcher.h"
#include "Utils/Enrichment/Fetchers/YouTubePageFetcher.h"


PELU_LOGGING_CATEGORY(lcPageMetadata, "metadata-spider")

QString PageMetadataFetcher::strippingCdnThumbnailSuffix(const QString& imageUrl) {
    const QString domain = EnrichmentSettings::videoCdnDomain();
    if (!domain.isEmpty() && imageUrl.contains(domain)) {
        return QString(imageUrl).remove(QStringLiteral("@100w_100h_1c.png"));
    }
    return imageUrl;
}

std::optional<WebpageMetadata> PageMetadataFetcher::getWebpageMetaViaURLSession(const QString& url) {
    TraceInterval interval(TraceMarks::traceMarker(), "URL Metadata Fetch");
    qCInfo(lcPageMetadata).noquote() << "🌐 开始获取网页元数据: " + url;
    if (!Request::isParsableURL(url)) {
        qCCritical(lcPageMetadata).noquote() << "❌ 无法解析链接 URL: " + url;
        return std::nullopt;
    }
    const QUrl pageUrl(url, QUrl::StrictMode);

    std::optional<HtmlDocument> document = Request::fetchHTML(url);
    if (!document) {
        return std::nullopt;
    }
    std::optional<QString> title = HTMLUtils::getTitle(*document);
    std::optional<QString> imageAddress = HTMLUtils::getMetaImage(*document);

    if (TwitterPageFetcher::isTwitterURL(url)) {
        // Document, title and image are replaced together so they describe the same page. If the
        // crawler fetch fails, the values from the plain page stay.
        if (auto special = TwitterPageFetcher::getDocument(url)) {
            document = special;
            title = HTMLUtils::getTitle(*document);
            imageAddress = HTMLUtils::getMetaImage(*document);
        }
    }

    // This branch always returns, so a video link never falls back to the title or image of the
    // plain page.
    if (YouTubePageFetcher::isYouTubeURL(url)) {
        const auto id = YouTubePageFetcher::extractVideoId(url);
        if (!id || id->isEmpty()) {
            return std::nullopt;
        }
        auto video = YouTubePageFetcher::getYoutubeVideoMetadata(url);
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
    // The document is passed along so the locator can skip a second fetch when the link is the
    // site root.
    metadata.favicon = LinkFaviconLocator::fetchFaviconData(pageUrl, document);

    if (!metadata.hasPresentationMetadata()) {
        TraceMarks::traceMarker().emitEvent("URL Metadata Empty");
        return std::nullopt;
    }
    return metadata;
}
