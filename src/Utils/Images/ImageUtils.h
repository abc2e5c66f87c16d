#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Image type questions answered without decoding a whole image.
namespace ImageUtils {

// Whether a file-name extension ("png", ".PNG", "avif") names an image type.
// Dots at either end are ignored, case is ignored; an empty text is no image.
bool isImageFileExtension(const QString& extension);

// The usual lower-case file-name extension of the image type detected in the
// bytes ("png", "jpeg", "gif", "tiff", "webp", "bmp", ...), or none when the
// bytes are no image the decoder knows. The file name plays no part.
std::optional<QString> detectedImageExtension(const QByteArray& bytes);

}  // namespace ImageUtils
