/*
 * Turns a VideoThumbnailUpdated message into a generic Notification and back, with its fields as
 * entries of the user information map under four shared keys. makeNotification() first refreshes
 * the video caches and then writes the map; makeMessage() reads the map on the observer's side and
 * checks the type of each entry. An absent field gets no entry, so a round trip keeps the
 * difference between absent and empty.
 */
#include "Utils/Notifications/Notifications.h"

#include "Utils/Video/VideoFileMetadataCache.h"
#include "Utils/Video/VideoThumbnailCache.h"

namespace Notifications {

namespace {

const QString recordIDKey = QStringLiteral("recordID");
const QString fileIDKey = QStringLiteral("fileID");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString videoMetadataKey = QStringLiteral("videoMetadata");

// The one place where building the notification refreshes the process-wide
// video caches, before any receiver runs: metadata text that decodes is
// cached, text that does not decode removes the cached entry, absent text
// leaves the metadata cache alone; a present thumbnail is stored.
void refreshVideoCaches(const VideoThumbnailUpdated& message) {
    if (message.videoMetadata) {
        VideoFileMetadataCache::storeEncodedMetadata(*message.videoMetadata, message.fileID);
    }
    if (message.thumbnail) {
        VideoThumbnailCache::storeThumbnail(*message.thumbnail, message.fileID);
    }
}

// Compares the exact stored type instead of converting, so a UUID held as a string yields nothing.
std::optional<QUuid> uuidValue(const QVariantMap& userInfo, const QString& key) {
    const auto it = userInfo.constFind(key);
    if (it == userInfo.constEnd() || it->metaType() != QMetaType::fromType<QUuid>()) {
        return std::nullopt;
    }
    return it->value<QUuid>();
}

}  // namespace

std::optional<VideoThumbnailUpdated> VideoThumbnailUpdated::makeMessage(const Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    if (info.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QUuid> recordID = uuidValue(info, recordIDKey);
    const std::optional<QUuid> fileID = uuidValue(info, fileIDKey);
    if (!recordID || !fileID) {
        return std::nullopt;
    }
    VideoThumbnailUpdated message{*recordID, *fileID, std::nullopt, std::nullopt};
    if (const auto it = info.constFind(thumbnailKey);
        it != info.constEnd() && it->metaType() == QMetaType::fromType<QByteArray>()) {
        message.thumbnail = it->toByteArray();
    }
    if (const auto it = info.constFind(videoMetadataKey);
        it != info.constEnd() && it->metaType() == QMetaType::fromType<QString>()) {
        message.videoMetadata = it->toString();
    }
    return message;
}

Notification VideoThumbnailUpdated::makeNotification(const VideoThumbnailUpdated& message,
                                                     const QObject* object) {
    // Happens each time a notification is built, on the building thread, even if the result is
    // never posted.
    refreshVideoCaches(message);
    QVariantMap info;
    // Stored under the QUuid meta type, which uuidValue() insists on when the map is read back.
    info.insert(recordIDKey, QVariant::fromValue(message.recordID));
    info.insert(fileIDKey, QVariant::fromValue(message.fileID));
    if (message.thumbnail) {
        info.insert(thumbnailKey, *message.thumbnail);
    }
    if (message.videoMetadata) {
        info.insert(videoMetadataKey, *message.videoMetadata);
    }
    return Notification{name(), object, info};
}

}  // namespace Notifications
