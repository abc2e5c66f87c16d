#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>

namespace pelutest {

QByteArray encodedImage(QSize size, QColor color, const char* format, QImage::Format pixels) {
    QImage image(size, pixels);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(data);
    return true;
}

}  // namespace pelutest
