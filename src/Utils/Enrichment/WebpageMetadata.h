#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The preview data of one web page.
struct WebpageMetadata {
    std::optional<QString> title;
    std::optional<QByteArray> image;
    std::optional<QString> imageUrl;
    std::optional<qint64> imageHeight;
    std::optional<qint64> imageWidth;
    std::optional<QByteArray> favicon;
    std::optional<QString> faviconUrl;

    bool operator==(const WebpageMetadata&) const = default;

    // A title that is not blank, or a preview image of at least one byte.
    bool hasMetadataSufficientToSkipWebView() const;
    // As above, or a favicon of at least one byte.
    bool hasPresentationMetadata() const;
    // Each field of this value when present, else the other value's field.
    WebpageMetadata fillingMissingValues(const std::optional<WebpageMetadata>& other) const;
};
