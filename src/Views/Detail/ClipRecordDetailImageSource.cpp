/*
 * Tells images kept in the application's own folder from images that live elsewhere, and gives a
 * file reference only for the latter.
 */
#include "Views/Detail/ClipRecordDetailImageSource.h"

#include "Base/Constants.h"
#include "Utils/FileUtils.h"

#include <QDir>

namespace ClipRecordDetailImageSource {

bool isAppManagedImageURL(const QUrl& url) {
    const QString folder =
        FileUtils::normalizedFilePath(QDir(Constants::appSupportURL()).filePath(QStringLiteral("PasteboardImages")));
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (folder.isEmpty() || path.isEmpty()) {
        return false;
    }
    // The added slash keeps sibling folders apart: "PasteboardImagesOld/a.png" starts with the
    // folder's name but is not inside it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

std::optional<ClipRecordDetailFileReference> originalFileReference(const ClipRecord& record) {
    if (!record.imageFilePath || record.imageFilePath->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url = FileUtils::storedFileURL(*record.imageFilePath);
    if (isAppManagedImageURL(url)) {
        return std::nullopt;
    }
    return ClipRecordDetailFileReference{url.toLocalFile()};
}

}  // namespace ClipRecordDetailImageSource
