/*
 * Recognises links to the social network and loads their pages with a link-preview crawler's
 * headers. getDocument() runs the chain: rewrite the address, build the request, fetch the body
 * under a size cap, decode it and parse it for metadata. An unusable address or a failed fetch
 * ends the chain with no document. The host names come from EnrichmentSettings on each call, so
 * overrides take effect at once.
 */
#include "Utils/Enrichment/Fetchers/TwitterPageFetcher.h"

#include "Utils/Enrichment/EnrichmentSettings.h"
#include "Base/Logging.h"
#include "Utils/Enrichment/Request.h"
#include "Utils/Text/StrictParsing.h"

#include <QUrl>

PELU_LOGGING_CATEGORY(lcTwitter, "twitter-spider-boy")

namespace {

const char* const kCrawlerAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_11_1) AppleWebKit/601.2.4 (KHTML, like Gecko) "
    "Version/9.0.1 Safari/601.2.4 facebookexternalhit/1.1 Facebot Twitterbot/1.0";

HttpRequest makeTwitterLikeRequest(const QUrl& url) {
    HttpRequest request(url);
    request.setHeader("Host", EnrichmentSettings::socialLongHost().toUtf8());
    request.setHeader("Sec-Fetch-Site", "none");
    request.setHeader("Connection", "keep-alive");
    request.setHeader("Sec-Fetch-Mode", "navigate");
    request.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setHeader("User-Agent", kCrawlerAgent);
    request.setHeader("Accept-Language", "en-US,en;q=0.9");
    request.setHeader("Sec-Fetch-Dest", "document");
    // No Accept-Encoding of our own: the network layer asks for the encodings
    // it can undo and decompresses the body itself.
    return request;
}

bool hostMatches(const QString& host, const QString& name) {
    // The added dot keeps the match on a label boundary: for the name "x.com", "mobile.x.com"
    // matches but "notx.com" does not.
    return host == name || host.endsWith(QLatin1Char('.') + name);
}

}  // namespace

bool TwitterPageFetcher::isTwitterURL(const QString& url) {
    if (!Request::isParsableURL(url)) {
        return false;
    }
    // Lower-cased because the configured names are lower case and the comparison is
    // case-sensitive.
    const QString host = QUrl(url, QUrl::StrictMode).host().toLower();
    if (host.isEmpty()) {
        return false;
    }
    return hostMatches(host, EnrichmentSettings::socialLongHost())
        || hostMatches(host, EnrichmentSettings::socialShortHost());
}

std::optional<QUrl> TwitterPageFetcher::rewriteShortHostIfNeeded(const QString& url) {
    if (!Request::isParsableURL(url)) {
        qCCritical(lcTwitter).noquote() << "❌ 无效 URL: " + url;
        return std::nullopt;
    }
    QUrl address(url, QUrl::StrictMode);
    const QString host = address.host().toLower();
    const QString shortHost = EnrichmentSettings::socialShortHost();
    const QString longHost = EnrichmentSettings::socialLongHost();
    // Narrower than isTwitterURL(): only the bare short host and its www form are rewritten. Other
    // subdomains and long-host addresses pass through with their host unchanged.
    if (host == shortHost || host == QStringLiteral("www.") + shortHost) {
        address.setHost(longHost);
        qCInfo(lcTwitter).noquote() << QStringLiteral("🔁 %1 已改写为 %2: %3")
                                           .arg(shortHost, longHost, address.toString(QUrl::FullyEncoded));
    }
    if (!address.isValid()) {
        qCCritical(lcTwitter).noquote() << "❌ URL 组装失败: " + url;
        return std::nullopt;
    }
    return address;
}

std::optional<QString> TwitterPageFetcher::decodeHTMLData(const QByteArray& data) {
    // UTF-8 must be tried first because it can fail. Latin-1 accepts any bytes, so trying it first
    // would garble every non-ASCII UTF-8 page.
    if (auto text = StrictParsing::utf8Text(data)) {
        return text;
    }
    return QString::fromLatin1(data);  // every byte sequence is Latin-1
}

std::optional<HtmlDocument> TwitterPageFetcher::getDocument(const QString& url) {
    const auto address = rewriteShortHostIfNeeded(url);
    if (!address) {
        return std::nullopt;
    }
    const auto body = Request::fetch(makeTwitterLikeRequest(*address), 10, Request::kMaxPageBytes);
    if (!body) {
        return std::nullopt;
    }
    const auto text = decodeHTMLData(*body);
    if (!text) {
        qCWarning(lcTwitter) << "⚠️ HTML 解码失败";
        return std::nullopt;
    }
    // The document is given the rewritten address, not the one the caller passed in.
    return HtmlDocument::parse(*text, address->toString(QUrl::FullyEncoded), HtmlDocument::Scope::Metadata);
}
