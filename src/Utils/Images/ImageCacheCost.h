#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>

class QImage;
class QPixmap;

// The byte estimate of a decoded image, used as the cost of every image cache
// of the card code.
namespace ImageCacheCost {

inline constexpr qint64 maximumBytes = 268435456;  // 256 MiB

// The larger of the bytes of the biggest bitmap and the bytes of the point
// size (each side rounded up, at least 1), at 4 bytes a pixel; at least 1,
// at most 256 MiB.
qint64 decodedBytes(const QImage& image);
qint64 decodedBytes(const QPixmap& pixmap);
// An image with the given bitmap sizes (its representations) and point size.
qint64 decodedBytes(const QList<QSize>& pixelSizes, const QSizeF& pointSize);

}  // namespace ImageCacheCost
