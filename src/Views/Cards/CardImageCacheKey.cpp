/*
 * Composes cache keys by joining a prefix, an upper-case id and a revision with colons, so that
 * different kinds of image for one record never share a key.
 */
#include "Views/Cards/CardImageCacheKey.h"

namespace CardImageCacheKey {

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString joined(const QString& prefix, const QUuid& id, qint64 revision) {
    return prefix + u':' + idText(id) + u':' + QString::number(revision);
}

QString imageThumbnail(const ClipRecord& record) {
    return joined(QStringLiteral("image-card-thumbnail"), record.id, record.renderRevisionValue());
}

QString linkPreview(const ClipRecord& record) {
    return joined(QStringLiteral("link-preview"), record.id, record.renderRevisionValue());
}

QString linkFavicon(const ClipRecord& record) {
    return joined(QStringLiteral("link-favicon-data"), record.id, record.renderRevisionValue());
}

// The data's own mark is added to the file's id and revision, so a cover that differs in length or
// in its outer bytes gets a new key.
QString videoThumbnail(const QUuid& fileID, qint64 renderRevision, const QByteArray& data) {
    return joined(QStringLiteral("video-thumbnail"), fileID, renderRevision) + u':' + smallDataRevision(data);
}

QString linkFaviconFile(const QString& path) {
    return QStringLiteral("link-favicon-file:") + path;
}

// Cheap at any size, but changes confined to the middle go unnoticed when the length stays the
// same. Below 8 bytes both ends are the whole data: "abc" gives "3-YWJj-YWJj".
QString smallDataRevision(const QByteArray& data) {
    return QString::number(data.size()) + u'-' + QString::fromLatin1(data.left(8).toBase64()) + u'-' +
           QString::fromLatin1(data.right(8).toBase64());
}

}  // namespace CardImageCacheKey
