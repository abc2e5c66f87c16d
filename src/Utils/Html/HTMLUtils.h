#pragma once

#include "Utils/Html/HtmlDocument.h"

#include <QString>
#include <optional>

// The page title and the preview-image address of a parsed document. Neither
// ever returns an empty text.
class HTMLUtils {
public:
    // The document title, else meta[name=title], else meta[name=twitter:title].
    static std::optional<QString> getTitle(const HtmlDocument& document);
    // meta[property=og:image], else meta[name=twitter:image], as written.
    static std::optional<QString> getMetaImage(const HtmlDocument& document);
};
