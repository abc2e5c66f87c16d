#pragma once

#include "Models/ClipRecord.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

// The key texts of card images in the decoded-image cache. Each key of a
// clip's own image carries its render revision, so a changed clip is looked up
// under a new key and its old entry ages out.
namespace CardImageCacheKey {

// Upper-case UUID text with hyphens, 36 characters.
QString idText(const QUuid& id);
QString joined(const QString& prefix, const QUuid& id, qint64 revision);
QString imageThumbnail(const ClipRecord& record);
QString linkPreview(const ClipRecord& record);
QString linkFavicon(const ClipRecord& record);
QString videoThumbnail(const QUuid& fileID, qint64 renderRevision, const QByteArray& data);
// "link-favicon-file:" followed by the path as stored.
QString linkFaviconFile(const QString& path);
// Byte count, "-", Base64 of the first 8 bytes, "-", Base64 of the last 8.
QString smallDataRevision(const QByteArray& data);

}  // namespace CardImageCacheKey
