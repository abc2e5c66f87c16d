#include "Models/ImageFormat.h"

#include <QBuffer>
#include <QImageReader>

std::optional<ImageFormat> imageFormatFromImageData(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    // Qt names formats by their usual extension ("jpeg", "tiff", "png", ...).
    const QByteArray name = QImageReader::imageFormat(&buffer).toLower();
    if (name.isEmpty()) return std::nullopt;
    return imageFormatFromRaw(QString::fromLatin1(name));
}
