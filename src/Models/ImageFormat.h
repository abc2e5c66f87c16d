#pragma once

#include "Models/EnumRawValue.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The format of an image clip. The raw text is the lower-case file extension.
enum class ImageFormat { png, jpg, jpeg, gif, webp, heic, heif, bmp, tiff, tif };

inline constexpr std::array<ImageFormat, 10> allImageFormats{
    ImageFormat::png,  ImageFormat::jpg,  ImageFormat::jpeg, ImageFormat::gif,  ImageFormat::webp,
    ImageFormat::heic, ImageFormat::heif, ImageFormat::bmp,  ImageFormat::tiff, ImageFormat::tif};

inline QString rawValue(ImageFormat format) {
    switch (format) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::jpg: return QStringLiteral("jpg");
    case ImageFormat::jpeg: return QStringLiteral("jpeg");
    case ImageFormat::gif: return QStringLiteral("gif");
    case ImageFormat::webp: return QStringLiteral("webp");
    case ImageFormat::heic: return QStringLiteral("heic");
    case ImageFormat::heif: return QStringLiteral("heif");
    case ImageFormat::bmp: return QStringLiteral("bmp");
    case ImageFormat::tiff: return QStringLiteral("tiff");
    case ImageFormat::tif: return QStringLiteral("tif");
    }
    return QStringLiteral("png");
}

// Exact, case-sensitive match of a raw text ("PNG" gives nothing).
inline std::optional<ImageFormat> imageFormatFromRaw(QStringView raw) {
    return enumFromRawValue(allImageFormats, raw);
}

// The format detected in image bytes (never from a file name): JPEG data gives
// `jpeg`, TIFF data `tiff`. Bytes that are no image, or an image type outside
// the table, give nothing.
std::optional<ImageFormat> imageFormatFromImageData(const QByteArray& data);
