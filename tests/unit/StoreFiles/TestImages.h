#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace storefilestest {

// The image encoded by Qt's writer for the format ("png", "jpeg", "bmp", "tiff").
inline QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// An opaque picture with a gradient, so encoders have something to do.
inline QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(x * 255 / width, y * 255 / height, 128);
        }
    }
    return image;
}

inline QByteArray encodedPhoto(int width, int height, const char* format = "jpeg") {
    return encoded(photo(width, height), format);
}

// A 1x1 GIF (Qt reads GIF but cannot write it).
inline QByteArray tinyGif() {
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, '!',  0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, ',',  0x00,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 'D',  0x01, 0x00, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A JPEG whose EXIF orientation says "turn a quarter clockwise to show".
inline QByteArray jpegTurnedAQuarter(int storedWidth, int storedHeight) {
    const QByteArray jpeg = encodedPhoto(storedWidth, storedHeight);
    static const unsigned char app1[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0x00, 0x00,              // APP1, 34 bytes
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                         // TIFF header
        0x01, 0x00,                                                           // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // Orientation = 6
        0x00, 0x00, 0x00, 0x00};                                              // no next IFD
    return jpeg.left(2) + QByteArray(reinterpret_cast<const char*>(app1), sizeof app1) + jpeg.mid(2);
}

}  // namespace storefilestest
