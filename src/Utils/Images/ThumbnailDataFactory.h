#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>

#include <optional>

class QImageReader;

// Small encoded pictures kept inside records, so that cards never decode a
// full-size image: image-clip thumbnails, link previews and video covers.
// Every result is PNG or JPEG bytes at most 456 pixels wide, or none.
namespace ThumbnailDataFactory {

constexpr int kDecodingLimit = 456;
constexpr QSizeF kImageThumbnailBox{456, 328};
constexpr QSizeF kLinkPreviewBox{456, 264};
constexpr double kLinkPreviewAspectRatio = 456.0 / 264.0;
constexpr QSizeF kVideoCoverBox{456, 256};
constexpr double kVideoCoverAspectRatio = 456.0 / 256.0;
constexpr int kJpegQuality = 82;

// An image of more pixels than this takes seconds to decode even when it is
// read scaled down (a PNG is inflated whole, whatever size is asked for).
constexpr qint64 kQuickDecodePixels = 40'000'000;

// Whether an image of the stored size decodes within a fraction of a second;
// a size not known yet counts as quick (it is learnt by decoding).
bool isQuickToDecode(const QSize& storedSize);

// Whether the reader's image can be decoded to a thumbnail at all within the
// reader's allocation limit: read scaled down while it is decoded, or small
// enough to be read whole first.
bool fitsAllocationLimit(QImageReader& reader);

// Link preview from image bytes: decoded at most 456 on the longer side,
// centre-cropped to 456:264, fitted into 456x264, JPEG.
std::optional<QByteArray> linkPreviewData(const QByteArray& imageBytes);

// Video cover from image bytes (embedded artwork): the same at 456:256.
std::optional<QByteArray> videoCoverData(const QByteArray& imageBytes);

// Video cover from an already decoded frame or preview image.
std::optional<QByteArray> videoCoverData(const QImage& decoded);

// Image-clip thumbnail from an image reader: decoded at most 456, fitted into
// 456x328 without crop, PNG when a pixel is transparent, else JPEG over white.
std::optional<QByteArray> imageThumbnailData(QImageReader& reader);

// The reader's first image, upright (orientation applied), decoded straight to
// at most maxPixelSize (at least 1) on its longer side; never enlarged. Bytes
// are read through an interruptible device: nothing once the process ends.
std::optional<QImage> thumbnailImage(QImageReader& reader, int maxPixelSize);
std::optional<QImage> thumbnailImage(const QByteArray& imageBytes, int maxPixelSize);

// The centred part of the image with the given width/height ratio.
std::optional<QImage> centerCrop(const QImage& image, double targetAspectRatio);

// The image scaled down to fit the box, keeping its ratio; never enlarged.
std::optional<QImage> aspectFit(const QImage& image, const QSizeF& maximumSize);

// PNG when transparency is to be kept and a pixel is not opaque; otherwise JPEG
// at quality 0.82, an image with an alpha channel first flattened over white.
std::optional<QByteArray> encodedImageData(const QImage& image, bool preservesTransparency);

// Whether any pixel of the image is not fully opaque.
bool containsTransparentPixels(const QImage& image);

// The image drawn into a new premultiplied RGBA bitmap of the given size
// (rounded, at least 1x1), over the background colour when one is given.
std::optional<QImage> redraw(const QImage& image, const QSizeF& size,
                             std::optional<QColor> backgroundColor = std::nullopt);

}  // namespace ThumbnailDataFactory
