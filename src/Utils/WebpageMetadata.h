/*
 * Holds a page's title, preview image and favicon as values that can each be absent, and compares
 * them member by member, image bytes included.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The preview data of one web page.
struct WebpageMetadata {
    std::optional<QString> title;
    std::optional<QByteArray> image;
    std::optional<QString> imageUrl;
    std::optional<int> imageHeight;
    std::optional<int> imageWidth;
    std::optional<QByteArray> favicon;
    std::optional<QString> faviconUrl;

    bool operator==(const WebpageMetadata&) const = default;
};
