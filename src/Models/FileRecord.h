#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One file or folder of a files or video clip. Owned by its clip: deleting the
// clip deletes its file records. It has no field that points back to the clip.
struct FileRecord {
    QUuid id;
    QString path;                              // normalised at capture
    qint64 size = 0;                           // bytes; 0 until measured
    QDateTime createdAt;
    bool isDirectory = false;
    std::optional<QByteArray> videoThumbnail;  // kept out of list rows; loaded on demand
    std::optional<QString> videoMetadata;      // six TAB-separated fields

    FileRecord() = default;
    FileRecord(QUuid id, QString path, qint64 size, QDateTime createdAt, bool isDirectory,
               std::optional<QByteArray> videoThumbnail = std::nullopt,
               std::optional<QString> videoMetadata = std::nullopt)
        : id(id), path(std::move(path)), size(size), createdAt(std::move(createdAt)),
          isDirectory(isDirectory), videoThumbnail(std::move(videoThumbnail)),
          videoMetadata(std::move(videoMetadata)) {}

    bool operator==(const FileRecord&) const = default;
};

Q_DECLARE_METATYPE(FileRecord)
