/*
 * Turns blocking HTTP transfers into parsed pages, raw bodies or image bytes, giving back nothing
 * when a step fails. The two fetches that take text check it with isParsableURL before sending,
 * while fetch sends the caller's request as it stands. A finished transfer still has to pass a
 * status test before its body is used, and that test is stricter for images than for pages.
 * fetchImage first runs its address through resolveAbsoluteURL, which does no network access. No
 * state is kept between calls.
 */
#include "Utils/Enrichment/Request.h"

#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/Images/IcoImageUtils.h"
#include "Base/Logging.h"
#include "Utils/Text/StrictParsing.h"

#include <QUrl>

PELU_LOGGING_CATEGORY(lcEnrichRequest, "request")

bool Request::isParsableURL(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        // Non-ASCII text is refused as well, so an international host or path has to arrive
        // already encoded. Spaces and control characters fall under the 0x20 bound.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == QLatin1Char('"') || c == QLatin1Char('<')
            || c == QLatin1Char('>') || c == QLatin1Char('\\') || c == QLatin1Char('^') || c == QLatin1Char('`')
            || c == QLatin1Char('{') || c == QLatin1Char('|') || c == QLatin1Char('}')) {
            return false;
        }
    }
    // A relative text such as "a/b" is valid to QUrl too, so passing here does not promise a
    // scheme or a host; resolveAbsoluteURL tests for those itself.
    return QUrl(text, QUrl::StrictMode).isValid();
}

std::optional<HtmlDocument> Request::fetchHTML(const QString& url) {
    if (!isParsableURL(url)) {
        qCCritical(lcEnrichRequest).noquote() << "❌ Invalid URL: " + url;
        return std::nullopt;
    }
    const HttpResult result =
        HttpTransfer::perform(HttpRequest(QUrl(url, QUrl::StrictMode)), kPageTimeoutMs, kMaxPageBytes);
    // Tested ahead of the general failure so that an oversized page gets its own log line.
    if (result.tooLarge) {
        qCWarning(lcEnrichRequest).noquote() << "⚠️ HTML response exceeds 2 MB limit: " + url;
        return std::nullopt;
    }
    if (!result.completed) {
        qCCritical(lcEnrichRequest).noquote() << "🌐 Failed to fetch HTML: " + result.error;
        return std::nullopt;
    }
    if (!result.isDocument()) {
        qCWarning(lcEnrichRequest).noquote() << QStringLiteral("⚠️ HTML response has error status %1: %2")
                                              .arg(result.status)
                                              .arg(url);
        return std::nullopt;
    }
    // Only a check: the parser below is given the original bytes, not the decoded text.
    if (!StrictParsing::utf8Text(result.body)) {
        qCWarning(lcEnrichRequest).noquote() << "⚠️ Failed to decode HTML as UTF-8 for URL: " + url;
        return std::nullopt;
    }
    // After a redirect the final address becomes the base, so relative links in the page resolve
    // against where it was really served.
    const QString base = result.finalUrl.isEmpty() ? url : result.finalUrl.toString(QUrl::FullyEncoded);
    return HtmlDocument::parse(result.body, base, HtmlDocument::Scope::Metadata);
}

std::optional<QByteArray> Request::fetch(const HttpRequest& request, double timeoutSeconds, qint64 maxBytes) {
    qCInfo(lcEnrichRequest).noquote() << "🌐 请求: " + request.url.toString(QUrl::FullyEncoded);
    // 2.5 gives 2500 ms; 0, a negative value, 600 or NaN fails the comparisons and gives the 60000
    // ms default. The upper bound also keeps the product within int.
    const int timeoutMs = timeoutSeconds > 0 && timeoutSeconds < 600 ? int(timeoutSeconds * 1000) : kImageTimeoutMs;
    const HttpResult result = HttpTransfer::perform(request, timeoutMs, maxBytes);
    if (!result.completed) {
        qCCritical(lcEnrichRequest).noquote() << "❌ 请求失败: " + result.error;
        return std::nullopt;
    }
    if (!result.isDocument()) {
        qCCritical(lcEnrichRequest).noquote() << QStringLiteral("❌ 请求失败: HTTP %1").arg(result.status);
        return std::nullopt;
    }
    return result.body;
}

// Handles three shapes in order: "//host/path" borrows the base's scheme or falls back to https,
// "/path" keeps the base's scheme, host and port, and other text not starting with "http" is
// joined to the base's path. The "//" test must come first, since such an address also starts with
// "/". Whatever cannot be resolved is returned unchanged, so the caller has to check the result.
QString Request::resolveAbsoluteURL(const QString& address, const std::optional<QString>& baseURL) {
    if (address.startsWith(QLatin1String("//"))) {
        if (baseURL && isParsableURL(*baseURL)) {
            const QUrl base(*baseURL, QUrl::StrictMode);
            if (!base.scheme().isEmpty()) {
                return base.scheme() + QLatin1Char(':') + address;
            }
        }
        return QStringLiteral("https:") + address;
    }
    if (!address.startsWith(QLatin1String("http")) && baseURL) {
        if (!isParsableURL(*baseURL)) {
            return address;
        }
        const QUrl base(*baseURL, QUrl::StrictMode);
        if (address.startsWith(QLatin1Char('/'))) {
            if (base.scheme().isEmpty() || base.host().isEmpty()) {
                return address;
            }
            // The base's port stays: the same host on another port is another server.
            const QString port = base.port() != -1 ? QStringLiteral(":%1").arg(base.port()) : QString();
            return base.scheme() + QStringLiteral("://") + base.host(QUrl::FullyEncoded) + port + address;
        }
        QUrl joined = base;
        QString path = base.path(QUrl::FullyDecoded);
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
        joined.setPath(path + address, QUrl::DecodedMode);
        return joined.toString(QUrl::FullyEncoded);
    }
    return address;
}

std::optional<QByteArray> Request::fetchImage(const QString& url, const std::optional<QString>& baseURL) {
    QString address = url;
    if (address.startsWith(QLatin1String("http://"))) {
        address = QStringLiteral("https://") + address.mid(7);
        qCInfo(lcEnrichRequest) << "🔐 Upgraded URL scheme to HTTPS for image request";
    }
    const QString resolved = resolveAbsoluteURL(address, baseURL);
    if (!isParsableURL(resolved)) {
        qCCritical(lcEnrichRequest).noquote() << "❌ Invalid image URL: " + resolved;
        return std::nullopt;
    }
    const QUrl target(resolved, QUrl::StrictMode);
    qCInfo(lcEnrichRequest).noquote() << "🌐 Fetching image: " + target.toString(QUrl::FullyEncoded);
    const HttpResult result = HttpTransfer::perform(HttpRequest(target), kImageTimeoutMs, kMaxImageBytes);
    if (!result.completed) {
        qCCritical(lcEnrichRequest).noquote() << "🌐 Failed to fetch image: " + result.error;
        return std::nullopt;
    }
    // Stricter than the isDocument test of the other fetches: the body of a non-2xx answer must
    // not pass for an image.
    if (!result.isSuccess()) {
        qCCritical(lcEnrichRequest).noquote() << QStringLiteral("🌐 Failed to fetch image: HTTP %1 for %2")
                                               .arg(result.status)
                                               .arg(target.toString(QUrl::FullyEncoded));
        return std::nullopt;
    }
    qCInfo(lcEnrichRequest).noquote() << QStringLiteral("🌐 Image data: %1 bytes %2")
                                       .arg(result.body.size())
                                       .arg(target.toString(QUrl::FullyEncoded));
    // Decided by the bytes, not by the address or a declared type. If conversion fails the
    // original ICO data is returned, so callers must not assume PNG.
    if (IcoImageUtils::isICOFormat(result.body)) {
        qCInfo(lcEnrichRequest) << "🔄 Converting ICO favicon to PNG format";
        if (auto png = IcoImageUtils::convertICOToPNG(result.body)) {
            return png;
        }
        qCWarning(lcEnrichRequest) << "⚠️ Failed to convert ICO to PNG, returning original data";
    }
    return result.body;
}
