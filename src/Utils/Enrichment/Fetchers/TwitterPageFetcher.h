#pragma once

#include "Utils/Html/HtmlDocument.h"

#include <QString>
#include <QUrl>
#include <optional>

// The social network's pages, fetched the way link-preview crawlers fetch
// them; the short host is rewritten to the long one first.
class TwitterPageFetcher {
public:
    static bool isTwitterURL(const QString& url);
    static std::optional<HtmlDocument> getDocument(const QString& url);
    // The address to fetch: the short host (or its www form) becomes the long host.
    static std::optional<QUrl> rewriteShortHostIfNeeded(const QString& url);
    // UTF-8, else ISO Latin-1.
    static std::optional<QString> decodeHTMLData(const QByteArray& data);
};
