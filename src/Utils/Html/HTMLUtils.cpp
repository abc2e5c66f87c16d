/*
 * Picks a page's title and preview image from a parsed document by trying sources in a fixed
 * order: the first non-empty one wins, and nullopt means none had text.
 */
#include "Utils/Html/HTMLUtils.h"

#include "Base/Logging.h"

PELU_LOGGING_CATEGORY(lcHtmlUtils, "html-utils")

namespace {
std::optional<QString> contentOf(const HtmlDocument& document, const QString& selector) {
    const QString value = HtmlDocument::attribute(document.select(selector), QStringLiteral("content"));
    // Empty content counts as absent, so callers go on to their next selector instead of returning
    // blank text.
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}
}  // namespace

std::optional<QString> HTMLUtils::getTitle(const HtmlDocument& document) {
    const QString title = document.title();
    if (!title.isEmpty()) {
        return title;
    }
    if (auto named = contentOf(document, QStringLiteral("meta[name=title]"))) {
        return named;
    }
    return contentOf(document, QStringLiteral("meta[name=twitter:title]"));
}

// The value is handed on as found, neither resolved against the page's address nor checked.
std::optional<QString> HTMLUtils::getMetaImage(const HtmlDocument& document) {
    if (auto og = contentOf(document, QStringLiteral("meta[property=og:image]"))) {
        return og;
    }
    return contentOf(document, QStringLiteral("meta[name=twitter:image]"));
}
