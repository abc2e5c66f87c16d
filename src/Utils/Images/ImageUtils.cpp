/*
 * Answers whether an extension names an image and which image type some bytes hold. The first
 * question goes to the MIME database and then to a fixed list, the second to Qt's image reader,
 * whose format names are brought to one spelling.
 */
#include "Utils/Images/ImageUtils.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

namespace ImageUtils {

namespace {

const QSet<QString>& fallbackImageFileExtensions() {
    static const QSet<QString> extensions = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("tiff"),
        QStringLiteral("tif"),  QStringLiteral("avif")};
    return extensions;
}

// Strips dots at the ends only: "..PNG." becomes "PNG", "tar.gz" stays whole, and a text of dots
// alone becomes empty.
QString trimmedDots(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('.')) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QLatin1Char('.')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace

bool isImageFileExtension(const QString& extension) {
    const QString ext = trimmedDots(extension).toLower();
    if (ext.isEmpty()) {
        return false;
    }
    // The database matches whole file names, hence the made-up "file." in front. One image type
    // among several matches is enough; the fixed list decides when there is none.
    static const QMimeDatabase database;
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("file.") + ext);
    for (const QMimeType& type : types) {
        if (type.name().startsWith(QLatin1String("image/"))) {
            return true;
        }
    }
    return fallbackImageFileExtensions().contains(ext);
}

std::optional<QString> detectedImageExtension(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The reader gives an empty name for content it does not recognise; that fails the pattern
    // below and ends as no extension.
    QString name = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    if (name == QLatin1String("jpg")) {
        // Each pair of spellings ends as one, so callers see "jpeg", "tiff" or "heic" whichever
        // name the reader used.
        name = QStringLiteral("jpeg");
    } else if (name == QLatin1String("tif")) {
        name = QStringLiteral("tiff");
    } else if (name == QLatin1String("heif")) {
        name = QStringLiteral("heic");
    }
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    if (!plain.match(name).hasMatch()) {
        return std::nullopt;
    }
    return name;
}

}  // namespace ImageUtils
