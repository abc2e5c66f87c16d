/*
 * Builds a video link's preview from up to four requests. getYoutubeVideoMetadata() checks the
 * host, turns the link into an oEmbed address through extractVideoId() and makeOEmbedURL(), and
 * decodes the JSON answer. It then fetches a cover and a favicon. The oEmbed answer is required,
 * and without it the result is empty; a cover or favicon that cannot be fetched just stays absent
 * from the metadata.
 */
#include "Utils/Enrichment/Fetchers/YouTubePageFetcher.h"

#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Base/Logging.h"
#include "Utils/Enrichment/Request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

PELU_LOGGING_CATEGORY(lcYouTube, "youtube-spider-boy")

namespace {

const char* const kYouTubeUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/126.0.0.0 Safari/537.36";
// Both request kinds share the language and browser headers and differ only in what they accept.
HttpRequest makeRequest(const QUrl& url, const QByteArray& accept) {
    HttpRequest request(url);
    request.setHeader("Accept", accept);
    request.setHeader("Accept-Language", "en-US,en;q=0.9");
    request.setHeader("User-Agent", kYouTubeUserAgent);
    return request;
}

HttpRequest makeDefaultRequest(const QUrl& url) {
    return makeRequest(url, "application/json, text/plain, */*");
}

HttpRequest makeImageRequest(const QUrl& url) {
    return makeRequest(url, "image/avif,image/webp,image/apng,image/*,*/*;q=0.8");
}

// Each member is optional so that an answer lacking one still yields the others; the later steps
// test each before using it.
struct OEmbedResponse {
    std::optional<QString> title;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> providerUrl;
};

// Missing or null members stay absent; a member of another type fails the decode.
bool readText(const QJsonObject& object, const char* key, std::optional<QString>* out) {
    // value() gives Undefined for a missing key, so the caller's optional is left untouched both
    // then and for null.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    *out = value.toString();
    return true;
}

std::optional<OEmbedResponse> decode(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    // A valid JSON text can also be an array at the top level, so parsing without error is not
    // enough.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.object();
    OEmbedResponse response;
    // One member of the wrong type discards the whole answer: {"title": 5} fails, while {"title":
    // null} decodes with no title.
    if (!readText(object, "title", &response.title) || !readText(object, "thumbnail_url", &response.thumbnailUrl)
        || !readText(object, "provider_url", &response.providerUrl)) {
        return std::nullopt;
    }
    return response;
}

QStringList pathSegments(const QUrl& url) {
    // Skipping empty parts drops the leading slash and any doubled or trailing ones: "/embed/abc/"
    // gives "embed" and "abc".
    return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

bool YouTubePageFetcher::isYouTubeURL(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!Request::isParsableURL(url) || parsed.host().isEmpty()) {
        return false;
    }
    const QString host = parsed.host().toLower();
    const QString domain = EnrichmentSettings::videoSiteDomain();
    const QString shortDomain = EnrichmentSettings::videoSiteShortDomain();
    // Exact comparison against four hosts, the two domains and their www forms. Other subdomains,
    // such as "m." plus the domain, are refused.
    return host == domain || host == QStringLiteral("www.") + domain || host == shortDomain
        || host == QStringLiteral("www.") + shortDomain;
}

// Tries the "v" query item first, then the path forms, then the short domain. The host matters
// only for the last of these, so a "v" item on an unrelated site also yields an id; callers that
// care must check isYouTubeURL() as well.
std::optional<QString> YouTubePageFetcher::extractVideoId(const QString& url) {
    if (!Request::isParsableURL(url)) {
        return std::nullopt;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    const QUrlQuery query(parsed);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("v")) {
            if (!item.second.isEmpty()) {
                return item.second;
            }
            // Only the first "v" item counts. If it is empty the search stops and the path is
            // tried, so "?v=&v=abc" does not give "abc".
            break;
        }
    }
    const QStringList segments = pathSegments(parsed);
    // The id is the segment after the marker: "/shorts/abc" gives "abc". A marker with nothing
    // behind it does not match here.
    if (segments.size() >= 2
        && (segments[0] == QLatin1String("embed") || segments[0] == QLatin1String("v")
            || segments[0] == QLatin1String("shorts"))) {
        return segments[1];
    }
    if (parsed.host().toLower() == EnrichmentSettings::videoSiteShortDomain()) {
        if (segments.isEmpty()) {
            return std::nullopt;
        }
        return segments[0];
    }
    return std::nullopt;
}

// Rebuilds a canonical watch address from the id alone, so whatever else the link carried, such as
// a playlist or start time, does not reach the endpoint.
std::optional<QUrl> YouTubePageFetcher::makeOEmbedURL(const QString& url) {
    const auto id = extractVideoId(url);
    if (!id) {
        qCCritical(lcYouTube).noquote() << "❌ 提取 YouTube 视频 ID 失败: " + url;
        return std::nullopt;
    }
    const QString wwwHost = EnrichmentSettings::videoSiteWwwHost();
    QUrl oembed;
    oembed.setScheme(QStringLiteral("https"));
    oembed.setHost(wwwHost);
    oembed.setPath(QStringLiteral("/oembed"));
    QUrlQuery query;
    QString watch = QStringLiteral("https://") + wwwHost + QStringLiteral("/watch?v=") + *id;
    // The watch address is itself a query value, so its special characters are encoded before it
    // is added. An "&" in the id becomes %26 and cannot start a new item; ":" and "/" are left
    // readable.
    query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(watch, ":/")));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    oembed.setQuery(query);
    if (!oembed.isValid()) {
        return std::nullopt;
    }
    return oembed;
}

std::optional<WebpageMetadata> YouTubePageFetcher::getYoutubeVideoMetadata(const QString& url) {
    qCInfo(lcYouTube).noquote() << "🎬 获取 YouTube 元数据: " + url;
    // Checked before the id is extracted, because extractVideoId() would accept a "v" item from
    // any host.
    if (!isYouTubeURL(url)) {
        qCWarning(lcYouTube).noquote() << "🚫 非 YouTube 链接: " + url;
        return std::nullopt;
    }
    const auto oembed = makeOEmbedURL(url);
    if (!oembed) {
        qCCritical(lcYouTube).noquote() << "❌ 组装 oEmbed URL 失败: " + url;
        return std::nullopt;
    }
    const auto body = Request::fetch(makeDefaultRequest(*oembed), 10);
    if (!body) {
        qCCritical(lcYouTube).noquote() << "❌ 获取 oEmbed 数据失败: " + oembed->toString(QUrl::FullyEncoded);
        return std::nullopt;
    }
    const auto answer = decode(*body);
    if (!answer) {
        qCCritical(lcYouTube) << "❌ 解析 oEmbed JSON 失败";
        return std::nullopt;
    }

    std::optional<QByteArray> cover;
    // The large cover's address is derived from the id rather than from the answer. It may not
    // exist for a given video, and that failure is only logged so the oEmbed thumbnail can be
    // tried.
    if (const auto id = extractVideoId(url)) {
        QUrl largest;
        largest.setScheme(QStringLiteral("https"));
        largest.setHost(EnrichmentSettings::videoSiteImageHost());
        largest.setPath(QStringLiteral("/vi/") + *id + QStringLiteral("/maxresdefault.jpg"));
        if (largest.isValid()) {
            cover = Request::fetch(makeImageRequest(largest), 10);
            if (!cover) {
                qCWarning(lcYouTube).noquote() << "⚠️ 获取高分辨率缩略图失败: " + largest.toString(QUrl::FullyEncoded);
            }
        }
    }
    // Reached with no cover yet. The thumbnail address comes from the remote answer, so it is
    // checked for being parsable before a request is built from it.
    if (!cover && answer->thumbnailUrl && Request::isParsableURL(*answer->thumbnailUrl)) {
        cover = Request::fetch(makeImageRequest(QUrl(*answer->thumbnailUrl, QUrl::StrictMode)), 10);
        if (!cover) {
            qCWarning(lcYouTube).noquote() << "⚠️ 获取缩略图失败: " + *answer->thumbnailUrl;
        }
    }

    QUrl favicon;
    if (answer->providerUrl && Request::isParsableURL(*answer->providerUrl)) {
        favicon = QUrl(*answer->providerUrl, QUrl::StrictMode).resolved(QUrl(QStringLiteral("/favicon.ico")));
    }
    // An untouched QUrl is invalid, so this covers a missing or unparsable provider address as
    // well as one without a scheme.
    if (!favicon.isValid() || favicon.isRelative()) {
        favicon = QUrl(QStringLiteral("https://") + EnrichmentSettings::videoSiteWwwHost()
                       + QStringLiteral("/favicon.ico"));
    }
    auto faviconBytes = Request::fetch(makeDefaultRequest(favicon), 10);
    if (!faviconBytes) {
        qCWarning(lcYouTube).noquote() << "⚠️ 获取 favicon 失败: " + favicon.toString(QUrl::FullyEncoded);
    }

    // Title, cover and favicon may each be absent here. The caller decides through
    // hasPresentationMetadata() whether the rest is enough.
    WebpageMetadata metadata;
    metadata.title = answer->title;
    metadata.image = cover;
    metadata.favicon = faviconBytes;
    return metadata;
}
