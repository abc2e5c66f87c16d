/*
 * Judges whether a page's preview data is enough to use, and merges two partial results field by
 * field.
 */
#include "Utils/Enrichment/WebpageMetadata.h"

namespace {
bool hasBytes(const std::optional<QByteArray>& bytes) { return bytes && !bytes->isEmpty(); }

template <typename T>
std::optional<T> either(const std::optional<T>& mine, const std::optional<T>& theirs) {
    // Presence decides, not content: a present but empty title still wins over the other's "News",
    // though the checks below count it as missing.
    return mine ? mine : theirs;
}
}  // namespace

bool WebpageMetadata::hasMetadataSufficientToSkipWebView() const {
    // A title of "  " does not count, so the image decides; an image address without bytes is not
    // enough.
    if (title && !title->trimmed().isEmpty()) {
        return true;
    }
    return hasBytes(image);
}

bool WebpageMetadata::hasPresentationMetadata() const {
    return hasMetadataSufficientToSkipWebView() || hasBytes(favicon);
}

WebpageMetadata WebpageMetadata::fillingMissingValues(const std::optional<WebpageMetadata>& other) const {
    if (!other) {
        return *this;
    }
    // Starts with no field set, so a field added to the struct is lost in merging unless it gets a
    // line here.
    WebpageMetadata merged;
    merged.title = either(title, other->title);
    merged.image = either(image, other->image);
    merged.imageUrl = either(imageUrl, other->imageUrl);
    merged.imageHeight = either(imageHeight, other->imageHeight);
    merged.imageWidth = either(imageWidth, other->imageWidth);
    merged.favicon = either(favicon, other->favicon);
    merged.faviconUrl = either(faviconUrl, other->faviconUrl);
    return merged;
}
