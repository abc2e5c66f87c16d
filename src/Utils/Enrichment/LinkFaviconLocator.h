#pragma once

#include "Utils/Html/HtmlDocument.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>

// Finds the icon of a link's site: the best icon declared in the site root's
// head by size, else /favicon.ico at the site root.
class LinkFaviconLocator {
public:
    struct FaviconCandidate {
        QUrl url;
        double sizeScore = 0;
        int sourceOrder = 0;
        bool operator==(const FaviconCandidate&) const = default;
    };

    // Blocks; `prefetchedHTML` is used only when the page is the site root.
    static std::optional<QByteArray> fetchFaviconData(const QUrl& url,
                                                      const std::optional<HtmlDocument>& prefetchedHTML);
    static std::optional<QUrl> siteURL(const QUrl& url);
    static QList<FaviconCandidate> faviconCandidates(const HtmlDocument& document, const QUrl& baseURL);
    static double sizeScore(const QString& sizes);
    static bool isFaviconRel(const QString& rel);
};
