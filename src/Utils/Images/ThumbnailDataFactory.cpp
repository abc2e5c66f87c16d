/*
 * Turns encoded or decoded pictures into small PNG or JPEG thumbnails. The path is to decode to a
 * bounded size, crop to a ratio where one is asked for, shrink into a box and encode; a stage that
 * fails returns nothing and ends the path. Link previews and video covers share the cropping path
 * and differ in ratio and box, while image thumbnails skip the crop and may keep transparency. No
 * state is kept between calls, but thumbnailImage() changes the settings of the reader it is given
 * and reads from it.
 */
#include "Utils/Images/ThumbnailDataFactory.h"

#include "Utils/Images/InterruptibleImageReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ThumbnailDataFactory {

namespace {

// Removes floating-point noise before rounding outwards, so an edge that is a
// whole number in exact arithmetic does not grow by a pixel.
double snapped(double value) {
    // An edge computed as 2.0000000001 becomes 2, so rounding it up gives 2 and not 3.
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < 1e-9 ? nearest : value;
}

int roundedAtLeastOne(double value) {
    return std::max(1, static_cast<int>(std::lround(value)));
}

// The longer side becomes the limit and the other follows: 4000x3000 at 456 gives 456x342. A size
// that already fits is returned as it is. The products are computed in double, so large sides
// cannot overflow an int.
QSize limitedSize(const QSize& size, int limit) {
    if (size.width() <= limit && size.height() <= limit) {
        return size;
    }
    if (size.width() >= size.height()) {
        return {limit, roundedAtLeastOne(double(size.height()) * limit / size.width())};
    }
    return {roundedAtLeastOne(double(size.width()) * limit / size.height()), limit};
}

std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's default in place.
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image) || bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

// Centre crop to the ratio, fit into the box, JPEG without transparency.
std::optional<QByteArray> croppedPictureData(const QImage& decoded, double ratio,
                                             const QSizeF& box) {
    // The crop comes before the fit, so the picture already has the box's ratio when it is scaled.
    // A 456x342 picture at 456:264 loses 39 rows at the top and at the bottom and then fits
    // 456x264 without scaling.
    const auto cropped = centerCrop(decoded, ratio);
    if (!cropped) {
        return std::nullopt;
    }
    const auto fitted = aspectFit(*cropped, box);
    if (!fitted) {
        return std::nullopt;
    }
    return encodedImageData(*fitted, false);
}

std::optional<QByteArray> croppedPictureData(const QByteArray& imageBytes, double ratio,
                                             const QSizeF& box) {
    const auto decoded = thumbnailImage(imageBytes, kDecodingLimit);
    if (!decoded) {
        return std::nullopt;
    }
    return croppedPictureData(*decoded, ratio, box);
}

}  // namespace

std::optional<QImage> thumbnailImage(QImageReader& reader, int maxPixelSize) {
    const int limit = std::max(1, maxPixelSize);
    reader.setAutoTransform(true);
    // This is the size before orientation is applied. limitedSize() treats width and height alike,
    // so the target still holds after a quarter turn.
    const QSize stored = reader.size();
    if (stored.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize target = limitedSize(stored, limit);
        if (target != stored) {
            // Has to be set before read(), so that the handler can deliver the smaller picture
            // directly.
            reader.setScaledSize(target);
        }
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return std::nullopt;
    }
    // Catches what the reader could not scale itself: formats without scaled reading, and images
    // whose size was unknown before decoding.
    const QSize target = limitedSize(image.size(), limit);
    if (target != image.size()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) {
            return std::nullopt;
        }
    }
    return image;
}

std::optional<QImage> thumbnailImage(const QByteArray& imageBytes, int maxPixelSize) {
    if (imageBytes.isEmpty()) {
        return std::nullopt;
    }
    // Held in a local so that the reader stays alive until decoding has finished.
    const std::unique_ptr<InterruptibleImageReader> image = InterruptibleImageReader::forData(imageBytes);
    return thumbnailImage(image->reader(), maxPixelSize);
}

bool isQuickToDecode(const QSize& storedSize) {
    // Widened to 64 bits before multiplying: 50000x50000 would overflow an int. The bound is
    // inclusive, so 8000x5000 still counts as quick.
    return !storedSize.isValid() || qint64(storedSize.width()) * storedSize.height() <= kQuickDecodePixels;
}

bool fitsAllocationLimit(QImageReader& reader) {
    const QSize size = reader.size();
    const int limitMegabytes = QImageReader::allocationLimit();
    // A limit of 0 switches Qt's check off. An unknown size passes too, which leaves the decision
    // to the decoder.
    if (!size.isValid() || limitMegabytes <= 0 || reader.supportsOption(QImageIOHandler::ScaledSize)) {
        return true;
    }
    constexpr qint64 bytesPerPixel = 4;
    // At four bytes per pixel and a limit of 256 MB, 8192x8192 just fits.
    return qint64(size.width()) * size.height() * bytesPerPixel <= qint64(limitMegabytes) * 1024 * 1024;
}

std::optional<QImage> centerCrop(const QImage& image, double targetAspectRatio) {
    const double w = image.width();
    const double h = image.height();
    // Written as !(x > 0) so that NaN is refused along with zero and negative ratios.
    if (image.isNull() || w < 1 || h < 1 || !(targetAspectRatio > 0) ||
        !std::isfinite(targetAspectRatio)) {
        return std::nullopt;
    }
    double x = 0, y = 0, cw = w, ch = h;
    // A target narrower than the picture keeps the full height and trims the sides; otherwise the
    // full width stays and top and bottom are trimmed. 400x300 at ratio 1 gives a width of 300
    // starting at x = 50.
    if (targetAspectRatio < w / h) {
        cw = targetAspectRatio * h;
        x = (w - cw) / 2;
    } else {
        ch = w / targetAspectRatio;
        y = (h - ch) / 2;
    }
    // Edges round outwards, then are clamped to the image, so partly covered pixels are kept. For
    // 101x100 at ratio 1 the exact span 0.5 to 100.5 becomes 0 to 101, one pixel wider than the
    // ratio asks for.
    const int left = std::max(0, static_cast<int>(std::floor(snapped(x))));
    const int top = std::max(0, static_cast<int>(std::floor(snapped(y))));
    const int right = std::min(image.width(), static_cast<int>(std::ceil(snapped(x + cw))));
    const int bottom = std::min(image.height(), static_cast<int>(std::ceil(snapped(y + ch))));
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    QImage cropped = image.copy(QRect(left, top, right - left, bottom - top));
    if (cropped.isNull()) {
        return std::nullopt;
    }
    return cropped;
}

std::optional<QImage> aspectFit(const QImage& image, const QSizeF& maximumSize) {
    const double w = image.width();
    const double h = image.height();
    if (image.isNull() || w < 1 || h < 1 || !(maximumSize.width() > 0) ||
        !(maximumSize.height() > 0)) {
        return std::nullopt;
    }
    // The smaller factor makes both sides fit: 1000x500 in 456x328 takes 0.456, not 0.656, and
    // becomes 456x228.
    const double scale = std::min(maximumSize.width() / w, maximumSize.height() / h);
    if (scale < 1) {
        return redraw(image, QSizeF(w * scale, h * scale));
    }
    return image;
}

std::optional<QImage> redraw(const QImage& image, const QSizeF& size,
                             std::optional<QColor> backgroundColor) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const QSize target(roundedAtLeastOne(size.width()), roundedAtLeastOne(size.height()));
    QImage canvas(target, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return std::nullopt;
    }
    // A new QImage holds uninitialised pixels, so it is filled even when no background is given.
    canvas.fill(backgroundColor ? *backgroundColor : QColor(Qt::transparent));
    // Area-averaged scaling first: QPainter's bilinear filter alone aliases on
    // strong reductions.
    const QImage scaled = image.size() == target
                              ? image
                              : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), target), scaled);
    // The canvas moves into the result before the locals are destroyed, so the painter must let go
    // of it first.
    painter.end();
    return canvas;
}

bool containsTransparentPixels(const QImage& image) {
    if (image.isNull() || !image.hasAlphaChannel()) {
        return false;
    }
    // One known layout, so that each line can be read as QRgb whatever the source format was.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        // When the pixels cannot be examined the answer is yes, which steers encodedImageData() to
        // PNG and keeps possible transparency.
        return true;
    }
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return true;
            }
        }
    }
    return false;
}

std::optional<QByteArray> encodedImageData(const QImage& image, bool preservesTransparency) {
    if (image.isNull()) {
        return std::nullopt;
    }
    // An alpha channel alone is not enough for PNG: a fully opaque picture goes on to the smaller
    // JPEG path.
    if (preservesTransparency && containsTransparentPixels(image)) {
        return encoded(image, "png", -1);
    }
    if (image.hasAlphaChannel()) {
        // JPEG stores no alpha, so transparent areas need a definite colour before encoding.
        const auto flattened = redraw(image, image.size(), QColor(Qt::white));
        if (!flattened) {
            return std::nullopt;
        }
        return encoded(flattened->convertToFormat(QImage::Format_RGB32), "jpeg", kJpegQuality);
    }
    return encoded(image, "jpeg", kJpegQuality);
}

std::optional<QByteArray> imageThumbnailData(QImageReader& reader) {
    const auto decoded = thumbnailImage(reader, kDecodingLimit);
    if (!decoded) {
        return std::nullopt;
    }
    // The decoding limit bounds only the longer side, so tall pictures shrink again here:
    // 3000x4000 is decoded to 342x456 and fitted to 246x328.
    const auto fitted = aspectFit(*decoded, kImageThumbnailBox);
    if (!fitted) {
        return std::nullopt;
    }
    return encodedImageData(*fitted, true);
}

std::optional<QByteArray> linkPreviewData(const QByteArray& imageBytes) {
    return croppedPictureData(imageBytes, kLinkPreviewAspectRatio, kLinkPreviewBox);
}

std::optional<QByteArray> videoCoverData(const QByteArray& imageBytes) {
    return croppedPictureData(imageBytes, kVideoCoverAspectRatio, kVideoCoverBox);
}

std::optional<QByteArray> videoCoverData(const QImage& decoded) {
    // There is no decoding limit on this path: a large frame is cropped at its own resolution and
    // only then shrunk.
    return croppedPictureData(decoded, kVideoCoverAspectRatio, kVideoCoverBox);
}

}  // namespace ThumbnailDataFactory
