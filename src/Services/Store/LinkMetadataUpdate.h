#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a link enrichment writes: the page title, the stored 456x264 preview
// and the favicon bytes as fetched (stored only as a file).
struct LinkMetadataUpdate {
    std::optional<QString> title;
    std::optional<QByteArray> image;
    std::optional<QByteArray> favicon;
};
