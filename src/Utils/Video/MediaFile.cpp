/*
 * Checks a path by file type and suffix first, then hands it to the media module, which judges or
 * opens it.
 */
#include "Utils/Video/MediaFile.h"

#include "Platform/Media/MediaComponents.h"
#include "Platform/Media/MediaModule.h"

#include <QFileInfo>

MediaFile::~MediaFile() = default;

bool MediaFile::isOpenableLocalFile(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        return false;
    }
    const QString suffix = info.suffix().toLower();
    // Compared in lower case, so "LIST.M3U8" is refused too.
    return suffix != QLatin1String("m3u") && suffix != QLatin1String("m3u8");
}

bool MediaFile::isSafeInput(const QString& filePath) {
    if (!isOpenableLocalFile(filePath)) {
        return false;
    }
    MediaComponents* media = MediaModule::components();
    return media && media->isSafeMediaInput(filePath);
}

std::unique_ptr<MediaFile> MediaFile::open(const QString& filePath) {
    if (!isOpenableLocalFile(filePath)) {
        return nullptr;
    }
    MediaComponents* media = MediaModule::components();
    // A null result covers both a missing module and a file it could not open.
    return media ? media->openMediaFile(filePath) : nullptr;
}

QList<QByteArray> MediaFile::attachments(const QString& filePath) {
    const auto file = open(filePath);
    if (!file) {
        return {};
    }
    // Cover pictures go before attachments, and makeFrameThumbnailData() takes the first supported
    // entry, so this order decides which one is shown.
    QList<QByteArray> result = file->attachedPictures();
    result.append(file->attachmentData());
    return result;
}
