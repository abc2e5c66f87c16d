/*
 * Prices a decoded image in bytes for the caches' limits. The image and pixmap overloads pass
 * their sizes to the one over size lists, which keeps the largest price it meets and never adds
 * them up.
 */
#include "Utils/Images/ImageCacheCost.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QSizeF>

#include <cmath>

namespace ImageCacheCost {

namespace {

constexpr qint64 maximumPixels = 67108864;

// Dividing before multiplying keeps the product in range: 10000 by 10000 fails against 67108864 /
// 10000 = 6710 and gives the cap, while 100 by 50 gives 20000.
qint64 bytesForPixels(qint64 width, qint64 height) {
    width = std::max<qint64>(width, 1);
    height = std::max<qint64>(height, 1);
    if (width > maximumPixels || height > maximumPixels || width > maximumPixels / height) {
        return maximumBytes;
    }
    return std::min(width * height * 4, maximumBytes);
}

qint64 pointSide(qreal side) {
    if (!std::isfinite(side) || side < 1) {
        // Images that reach a cache always have finite sizes; anything else
        // is costed as a single point.
        return 1;
    }
    // One more than the limit makes bytesForPixels answer with the cap, without converting a qreal
    // too large for qint64.
    if (side >= qreal(maximumPixels)) {
        return maximumPixels + 1;
    }
    return qint64(std::ceil(side));
}

}  // namespace

qint64 decodedBytes(const QList<QSize>& pixelSizes, const QSizeF& pointSize) {
    qint64 representationBytes = 0;
    for (const QSize& size : pixelSizes) {
        representationBytes = std::max(representationBytes, bytesForPixels(size.width(), size.height()));
    }
    const qint64 pointBytes = bytesForPixels(pointSide(pointSize.width()), pointSide(pointSize.height()));
    return std::max<qint64>({representationBytes, pointBytes, 1});
}

qint64 decodedBytes(const QImage& image) {
    if (image.isNull()) {
        // The sides of QSizeF() are -1, which count as 1 point each, so a null image costs 4
        // bytes.
        return decodedBytes(QList<QSize>{}, QSizeF());
    }
    return decodedBytes(QList<QSize>{image.size()}, image.deviceIndependentSize());
}

qint64 decodedBytes(const QPixmap& pixmap) {
    if (pixmap.isNull()) {
        return decodedBytes(QList<QSize>{}, QSizeF());
    }
    return decodedBytes(QList<QSize>{pixmap.size()}, pixmap.deviceIndependentSize());
}

}  // namespace ImageCacheCost
