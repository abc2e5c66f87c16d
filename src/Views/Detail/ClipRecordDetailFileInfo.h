#pragma once

#include "Models/FileRecord.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the file views show of one file: name, path, kind and size. Built
// afresh each time.
struct ClipRecordDetailFileInfo {
    QString filename;
    QString path;
    QString kind;
    QString sizeText;

    explicit ClipRecordDetailFileInfo(const FileRecord& file);

    // The file's type description from the MIME database; none when unknown.
    static std::optional<QString> typeDescription(const QUrl& url);
    // "Folder", "TAR File" or "File".
    static QString fallbackKind(const FileRecord& file, const QUrl& url);
};
