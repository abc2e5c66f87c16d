/*
 * Stores image bytes or a QImage as one file per record and removes such files again. Both save
 * methods settle the extension and then hand the bytes to write(), which replaces the file as a
 * whole, so that a reader finds either the complete new content or what was there before. Both
 * removal methods pass the given path through managedPath() first and stop when it does not lie
 * directly in the folder. The folder path is the only state and does not change after
 * construction.
 */
#include "Storage/Files/ImageFileStorage.h"

#include "Base/Constants.h"
#include "Utils/Images/ImageUtils.h"
#include "Base/Logging.h"
#include "Base/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

PELU_LOGGING_CATEGORY(lcImageFileStorage, "image-file-storage")

namespace {

// removeManagedImage() matches file names against this same form, so changing it would leave files
// that are already stored unrecognized.
QString fileNameUuid(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The extension goes into a path as it is, so separators and dots must stay out: "png" passes,
// while "PNG", "tar.gz", "a/b" and an empty text do not.
bool isPlainExtension(const QString& extension) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    return plain.match(extension).hasMatch();
}

// A buffered write that fails at commit often reports only "Unknown error":
// tell the usual causes by what the folder says of itself, in the system's words.
QString diagnosedWriteError(const QString& folder, qint64 size, const QString& reported) {
    const QStorageInfo volume(folder);
    // Zero means no cause found. The volume is asked before the folder, so that a read-only volume
    // is not reported as a missing permission.
    int cause = 0;
    if (volume.isValid() && volume.isReadOnly()) {
        cause = EROFS;
    } else if (volume.isValid() && volume.bytesAvailable() < size + 4096) {
        // The check wants 4096 bytes beyond the content: for 10000 bytes, anything under 14096
        // available counts as full.
        cause = ENOSPC;
    } else if (QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        // Only an existing folder is tested for write access; a missing one keeps the reported
        // text.
        cause = EACCES;
    }
    if (cause == 0) {
        return reported;
    }
    const QString text = QString::fromLocal8Bit(std::strerror(cause));
    return reported.contains(text) ? reported : reported + QStringLiteral(" (") + text + QStringLiteral(")");
}

}  // namespace

ImageFileStorage& ImageFileStorage::shared() {
    // Never destroyed: background jobs may still use it while the process exits.
    static ImageFileStorage* instance =
        new ImageFileStorage(Constants::appSupportURL() + QStringLiteral("/PasteboardImages"));
    return *instance;
}

// The path is made absolute and clean because managedPath() compares it as text with the parent of
// another cleaned path.
ImageFileStorage::ImageFileStorage(const QString& storageDirectory)
    : m_storageDir(QDir::cleanPath(QDir(storageDirectory).absolutePath())) {
    PrivateFiles::makeFolder(m_storageDir);
}

QString ImageFileStorage::filePath(const QUuid& id, const QString& extension) const {
    return m_storageDir + QLatin1Char('/') + fileNameUuid(id) + QLatin1Char('.') + extension;
}

std::optional<QString> ImageFileStorage::write(const QByteArray& bytes, const QUuid& id,
                                               const QString& extension, QString* error) const {
    const QString path = filePath(id, extension);
    // Never write through a link left under a clip's name.
    if (QFileInfo(path).isSymLink()) {
        // QSaveFile resolves links and would replace the target; removing the name first deletes
        // only the link.
        QFile::remove(path);
    }
    QSaveFile file(path);
    // The order matters: permissions are restricted while the temporary file is still empty, and
    // commit() gives it its final name only after a full write. When a step fails, the rest is
    // skipped and QSaveFile discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrictToOwner(file) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = diagnosedWriteError(m_storageDir, bytes.size(), file.errorString());
        qCCritical(lcImageFileStorage).noquote()
            << "❌ Failed to write image file for record" << fileNameUuid(id) << "at" << path << "("
            << bytes.size() << "bytes):" << why;
        if (error) {
            *error = why;
        }
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ImageFileStorage::saveImageData(
    const QByteArray& bytes, const QUuid& id, const std::optional<QString>& formatExtension, QString* error) const {
    QString extension;
    // A given format that fails the check is treated like a missing one: "PNG" leads to detection
    // in the bytes, and when that finds nothing the file ends in ".image".
    if (formatExtension && isPlainExtension(*formatExtension)) {
        extension = *formatExtension;
    } else if (const auto detected = ImageUtils::detectedImageExtension(bytes)) {
        extension = *detected;
    } else {
        extension = QStringLiteral("image");
    }
    const auto path = write(bytes, id, extension, error);
    if (path) {
        qCInfo(lcImageFileStorage).noquote()
            << "💾 Saved image file for record" << fileNameUuid(id) << "at" << *path << "("
            << bytes.size() << "bytes, extension" << extension << ")";
    }
    return path;
}

std::optional<QString> ImageFileStorage::saveImage(const QImage& image, const QUuid& id, QString* error) const {
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open before the writer uses it. An empty result counts as a failure
    // too, so no empty file is stored.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !QImageWriter(&buffer, "png").write(image) || png.isEmpty()) {
        qCCritical(lcImageFileStorage).noquote()
            << "❌ Could not encode image as PNG for record" << fileNameUuid(id);
        return std::nullopt;
    }
    const auto path = write(png, id, QStringLiteral("png"), error);
    if (path) {
        qCWarning(lcImageFileStorage).noquote()
            << "⚠️ Stored a redrawn PNG copy in place of the captured bytes for record"
            << fileNameUuid(id) << "at" << *path << "(" << png.size() << "bytes)";
    }
    return path;
}

std::optional<QString> ImageFileStorage::managedPath(const QString& path) const {
    // An empty path would otherwise resolve to the current directory.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // A relative path is resolved against the current directory of the process, not against the
    // store's folder.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // With the folder "/s", the paths "/s/a.png" and "/s/x/../a.png" pass, while "/s/x/a.png" and
    // "/s" itself do not. The comparison is textual and resolves no links.
    if (QFileInfo(clean).path() != m_storageDir) {
        return std::nullopt;
    }
    return clean;
}

// Unlike removeManagedImage(), this does not check which record the file belongs to.
void ImageFileStorage::deleteManagedImage(const QString& path) const {
    if (const auto clean = managedPath(path)) {
        QFile::remove(*clean);
    }
}

bool ImageFileStorage::removeManagedImage(const QUuid& recordId,
                                          const QString& imageFilePath) const {
    const auto clean = managedPath(imageFilePath);
    if (!clean || recordId.isNull()) {
        return false;
    }
    // The dot belongs to the prefix, so the UUID must be the whole base name: "<UUID>.png"
    // matches, "<UUID>-old.png" does not.
    if (!QFileInfo(*clean).fileName().startsWith(fileNameUuid(recordId) + QLatin1Char('.'))) {
        return false;
    }
    return QFile::remove(*clean);
}
