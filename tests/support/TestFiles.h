#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace pelutest {

// The bytes of an image of one colour, encoded in `format` ("png", "jpeg"...).
QByteArray encodedImage(QSize size, QColor color, const char* format = "png",
                        QImage::Format pixels = QImage::Format_RGB32);

// Writes `data` to a new file at `path`, making its folder; false unless all
// of it was written.
bool writeFile(const QString& path, const QByteArray& data);

// The bytes of an RGBA PNG of one colour, of any size: compressed row by row,
// without the whole image in memory (30000 x 30000 pixels make about 4 MB).
QByteArray solidColourPng(QSize size, QColor color);

}  // namespace pelutest
