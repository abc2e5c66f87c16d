/*
 * Makes image bytes and writes files for tests. Ordinary images go through Qt's encoder, while the
 * PNG of one colour is put together by hand: one row is deflated, its bytes are repeated for the
 * other rows, and the checksum is worked out from that row's, so memory use follows the compressed
 * size and not the number of pixels.
 */
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

namespace pelutest {

namespace {

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND therefore has length 0 but still a checksum.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type) + data;
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc);
}

// The deflated form of `input` after a full flush: with nothing remembered of
// the rows before it, the same row always compresses to the same bytes.
QByteArray deflatedRow(z_stream& stream, const QByteArray& input) {
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    char chunk[16384];
    // A full output buffer means that deflate may hold more, so it is called again with the same
    // flush until it leaves room.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        deflate(&stream, Z_FULL_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0);
    return out;
}

}  // namespace

QByteArray encodedImage(QSize size, QColor color, const char* format, QImage::Format pixels) {
    QImage image(size, pixels);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray solidColourPng(QSize size, QColor color) {
    QByteArray row(1 + qsizetype(size.width()) * 4, '\0');  // filter "none", then the pixels
    for (qsizetype x = 0; x < size.width(); ++x) {
        row[1 + x * 4] = char(color.red());
        row[2 + x * 4] = char(color.green());
        row[3 + x * 4] = char(color.blue());
        row[4 + x * 4] = char(color.alpha());
    }
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    const QByteArray first = deflatedRow(stream, row);  // with the stream's header
    // A second call on the same stream writes no header, so these bytes can stand for any row
    // after the first.
    const QByteArray next = deflatedRow(stream, row);
    // The stream ends without Z_FINISH, so its last block and its checksum are added by hand
    // below.
    deflateEnd(&stream);
    const auto rowChecksum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(row.constData()),
                                     uInt(row.size()));
    uLong checksum = adler32(0, nullptr, 0);
    for (int y = 0; y < size.height(); ++y) {
        // Gives the checksum of the rows so far followed by one more, from the two checksums and
        // the length of the added row, without reading the bytes again.
        checksum = adler32_combine(checksum, rowChecksum, z_off_t(row.size()));
    }
    QByteArray compressed = first;
    // The 6 are the 2 bytes of the empty last block and the 4 of the checksum.
    compressed.reserve(first.size() + next.size() * size.height() + 6);
    for (int y = 1; y < size.height(); ++y) {
        compressed += next;
    }
    compressed += QByteArray("\x03\x00", 2);  // an empty last block
    compressed += bigEndian(quint32(checksum));

    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", {});
}

}  // namespace pelutest
