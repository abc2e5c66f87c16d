/*
 * Detects ICO data by its header and converts it to PNG. convertICOToPNG() decodes up to 64 of the
 * icon's images, picks the one whose longer side is closest to 16 pixels and writes it at its own
 * size. A failed conversion is logged and gives no value.
 */
#include "Utils/Images/IcoImageUtils.h"

#include "Base/Logging.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdlib>
#include <limits>

PELU_LOGGING_CATEGORY(lcEnrichIco, "ico-image-utils")

bool IcoImageUtils::isICOFormat(const QByteArray& data) {
    // Zero, then type 1, as little-endian 16-bit words; a cursor file has type 2 and is refused.
    // The images behind the header are not looked at.
    return data.size() >= 4 && data[0] == '\0' && data[1] == '\0' && data[2] == '\1' && data[3] == '\0';
}

std::optional<QByteArray> IcoImageUtils::convertICOToPNG(const QByteArray& data) {
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<QImage> images;
    const int count = qMax(1, reader.imageCount());
    for (int i = 0; i < count && i < 64; ++i) {
        // The reader starts at the first image, so only later ones need a jump. A failed jump
        // keeps what was read so far.
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        QImage image = reader.read();
        if (!image.isNull()) {
            images.append(image);
        }
    }
    if (images.isEmpty()) {
        qCCritical(lcEnrichIco) << "❌ Failed to create NSImage from ICO data";
        return std::nullopt;
    }
    // The first rung of the size ladder that the icon can serve decides; any
    // readable image serves it, the one nearest that size (the larger on a tie).
    const int size = 16;
    const QImage* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QImage& image : images) {
        // Square images of 8 and 24 pixels are both 8 away from 16; the larger area wins, so 24 is
        // taken.
        const int distance = std::abs(qMax(image.width(), image.height()) - size);
        if (distance < bestDistance
            || (distance == bestDistance && best && image.width() * image.height() > best->width() * best->height())) {
            best = &image;
            bestDistance = distance;
        }
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!best->save(&out, "PNG")) {
        qCCritical(lcEnrichIco) << "❌ Failed to convert image to PNG format";
        return std::nullopt;
    }
    qCInfo(lcEnrichIco).noquote() << QStringLiteral("✅ Successfully converted ICO to PNG (size: %1x%1)").arg(size);
    return png;
}
