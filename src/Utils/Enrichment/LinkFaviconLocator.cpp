/*
 * Finds a site's icon from any link into it. fetchFaviconData() reduces the link to the site root,
 * takes the root's HTML from the caller or fetches it, ranks the icons declared in its head, and
 * downloads the best one. When there is no document, no candidate or no successful download, it
 * falls back to favicon.ico at the root. The other methods are pure steps of that path and send
 * nothing.
 */
#include "Utils/Enrichment/LinkFaviconLocator.h"

#include "Base/Logging.h"
#include "Utils/Enrichment/Request.h"
#include "Utils/Text/StrictParsing.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

PELU_LOGGING_CATEGORY(lcEnrichFavicon, "link-favicon-finder")

namespace {

bool shouldUsePrefetchedHTML(const QUrl& url) {
    const QString path = url.path();
    return !url.hasQuery() && !url.hasFragment() && (path.isEmpty() || path == QLatin1String("/"));
}

}  // namespace

std::optional<QUrl> LinkFaviconLocator::siteURL(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return std::nullopt;
    }
    QUrl root;
    root.setScheme(url.scheme());
    root.setHost(url.host());
    root.setPort(url.port());
    root.setPath(QStringLiteral("/"));
    if (!root.isValid()) {
        return std::nullopt;
    }
    return root;
}

bool LinkFaviconLocator::isFaviconRel(const QString& rel) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // rel holds space-separated words and each is compared whole: "shortcut icon" matches through
    // "icon", while "iconic" does not.
    const QStringList pieces = rel.toLower().split(spaces, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece == QLatin1String("icon") || piece == QLatin1String("apple-touch-icon")
            || piece == QLatin1String("apple-touch-icon-precomposed") || piece == QLatin1String("mask-icon")) {
            return true;
        }
    }
    return false;
}

double LinkFaviconLocator::sizeScore(const QString& sizes) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    double best = 0;
    bool any = false;
    for (const QString& piece : sizes.toLower().split(spaces, Qt::SkipEmptyParts)) {
        // A piece counts only as width x height. "16x16 32x32" scores 1024, the larger area, and
        // "any" is skipped because it does not split into two parts.
        const QStringList parts = piece.split(QLatin1Char('x'), Qt::SkipEmptyParts);
        if (parts.size() != 2) {
            continue;
        }
        const auto w = StrictParsing::wholeNumber(parts[0]);
        const auto h = StrictParsing::wholeNumber(parts[1]);
        // The finite check keeps NaN out of the scores; a NaN would break the ordering that the
        // sort below relies on.
        if (w && h && std::isfinite(*w) && std::isfinite(*h)) {
            const double area = *w * *h;
            best = any ? std::max(best, area) : area;
            any = true;
        }
    }
    // Missing or unreadable sizes score 0 and so rank behind every icon with a positive area.
    return any ? best : 0;
}

QList<LinkFaviconLocator::FaviconCandidate> LinkFaviconLocator::faviconCandidates(const HtmlDocument& document,
                                                                                const QUrl& baseURL) {
    QList<FaviconCandidate> candidates;
    const auto head = document.head();
    if (!head) {
        return candidates;
    }
    const QList<HtmlElement> links = head->select(QStringLiteral("link"));
    // The index runs over all link elements, stylesheets included, so order values can have gaps.
    // Only their relative order matters.
    for (int order = 0; order < links.size(); ++order) {
        const HtmlElement& link = links[order];
        if (!isFaviconRel(link.attribute(QStringLiteral("rel")))) {
            continue;
        }
        const QString href = link.attribute(QStringLiteral("href")).trimmed();
        if (href.isEmpty()) {
            continue;
        }
        const QUrl resolved = baseURL.resolved(QUrl(href));
        if (!resolved.isValid() || resolved.isRelative()) {
            continue;
        }
        candidates.append(FaviconCandidate{resolved, sizeScore(link.attribute(QStringLiteral("sizes"))), order});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const FaviconCandidate& a, const FaviconCandidate& b) {
        // Largest area first; equal areas, including several icons without sizes, keep document
        // order.
        if (a.sizeScore != b.sizeScore) {
            return a.sizeScore > b.sizeScore;
        }
        return a.sourceOrder < b.sourceOrder;
    });
    return candidates;
}

std::optional<QByteArray> LinkFaviconLocator::fetchFaviconData(const QUrl& url,
                                                              const std::optional<HtmlDocument>& prefetchedHTML) {
    const auto root = siteURL(url);
    if (!root) {
        qCWarning(lcEnrichFavicon).noquote() << "⚠️ 无法生成站点 favicon URL: " + url.toString(QUrl::FullyEncoded);
        return std::nullopt;
    }
    const QString rootText = root->toString(QUrl::FullyEncoded);
    std::optional<HtmlDocument> document;
    if (prefetchedHTML && shouldUsePrefetchedHTML(url)) {
        document = prefetchedHTML;
    } else {
        document = Request::fetchHTML(rootText);
    }
    if (document) {
        const QList<FaviconCandidate> candidates = faviconCandidates(*document, *root);
        if (!candidates.isEmpty()) {
            // Only the top candidate is tried. If its download fails, the next attempt is
            // favicon.ico, not the second candidate.
            const QString candidate = candidates.first().url.toString(QUrl::FullyEncoded);
            if (auto bytes = Request::fetchImage(candidate, rootText)) {
                qCInfo(lcEnrichFavicon).noquote() << "✅ 命中站点 favicon: " + candidate;
                return bytes;
            }
        }
    }
    // The root address ends in a slash because siteURL() sets the path to "/", so the file name
    // can simply be appended.
    const QString fallback = rootText + QStringLiteral("favicon.ico");
    if (auto bytes = Request::fetchImage(fallback, std::nullopt)) {
        qCInfo(lcEnrichFavicon).noquote() << "✅ 使用站点 favicon fallback: " + fallback;
        return bytes;
    }
    qCWarning(lcEnrichFavicon).noquote() << "⚠️ 提取站点 favicon 失败: " + rootText;
    return std::nullopt;
}
