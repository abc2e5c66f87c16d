/*
 * Keeps one PNG per record in a folder of its own and clears it away together with its cached
 * decoding. Saving encodes the image, prepares the record's folder and then writes the file in one
 * replacing step. Deleting derives the same path from the UUID again, so no list of stored files
 * is needed.
 */
#include "Storage/Files/LinkFaviconFileStorage.h"

#include "Base/Constants.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Base/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

LinkFaviconFileStorage& LinkFaviconFileStorage::shared() {
    // Never destroyed: background jobs may still use it while the process exits.
    static LinkFaviconFileStorage* instance =
        new LinkFaviconFileStorage(Constants::appSupportURL() + QStringLiteral("/LinkFavicons"),
                                   &ImageRenderCache::shared());
    return *instance;
}

LinkFaviconFileStorage::LinkFaviconFileStorage(const QString& rootDirectory,
                                               ImageRenderCache* imageCache)
    : m_rootDir(QDir::cleanPath(QDir(rootDirectory).absolutePath())), m_imageCache(imageCache) {
    PrivateFiles::makeFolder(m_rootDir);
}

// Code that caches a decoded favicon must build its key here from the same path text as
// faviconPath(), or deleteFavicon() will not evict it.
QString LinkFaviconFileStorage::cacheKey(const QString& path) {
    return QStringLiteral("link-favicon-file:") + path;
}

QString LinkFaviconFileStorage::folderPath(const QUuid& recordId) const {
    return m_rootDir + QLatin1Char('/') + recordId.toString(QUuid::WithoutBraces).toUpper();
}

QString LinkFaviconFileStorage::faviconPath(const QUuid& recordId) const {
    return folderPath(recordId) + QStringLiteral("/favicon.png");
}

std::optional<QByteArray> LinkFaviconFileStorage::pngData(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image) ||
        bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> LinkFaviconFileStorage::saveFavicon(const QImage& image,
                                                           const QUuid& recordId) const {
    // Encoding comes before any change on disk, so an image that cannot be encoded leaves an
    // earlier favicon as it was.
    const auto png = pngData(image);
    if (!png || recordId.isNull()) {
        return std::nullopt;
    }
    const QString folder = folderPath(recordId);
    // A link in place of the folder is refused, because the file would land wherever it points. A
    // link at the file's own name is merely removed below, since QSaveFile would otherwise resolve
    // it and replace its target.
    if (QFileInfo(folder).isSymLink() || !PrivateFiles::makeFolder(folder)) {
        return std::nullopt;
    }
    const QString path = faviconPath(recordId);
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path);
    }
    QSaveFile file(path);
    // Permissions are restricted before any byte is written. If a step fails before the commit,
    // the temporary file is dropped and an earlier regular favicon stays.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrictToOwner(file) ||
        file.write(*png) != png->size() || !file.commit()) {
        return std::nullopt;
    }
    return path;
}

void LinkFaviconFileStorage::deleteFavicon(const QUuid& recordId) const {
    // Eviction does not depend on the disk: the decoded image goes even when the folder is already
    // gone.
    if (m_imageCache) {
        m_imageCache->cache().remove(cacheKey(faviconPath(recordId)));
    }
    if (recordId.isNull()) {
        return;
    }
    const QString folder = folderPath(recordId);
    const QFileInfo info(folder);
    // The link test must come first, because isDir() follows links and is also true for a link to
    // a folder.
    if (info.isSymLink()) {
        QFile::remove(folder);  // the link only, never what it points to
    } else if (info.isDir()) {
        QDir(folder).removeRecursively();
    }
}
