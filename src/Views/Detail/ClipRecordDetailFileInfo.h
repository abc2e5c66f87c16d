#pragma once

#include "Models/FileRecord.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the file views show of one file: name, path, kind and size. Built
// afresh each time, from the stored facts and what a look at the file found
// (LookedFileTypes), never from a look of its own.
struct ClipRecordDetailFileInfo {
    QString filename;
    QString path;
    QString kind;
    QString sizeText;

    explicit ClipRecordDetailFileInfo(const FileRecord& file);

    // The file's type description from the MIME database: of what a look
    // found, or of the stored facts until one answered; none when unknown or
    // when the look found nothing there.
    static std::optional<QString> typeDescription(const FileRecord& file);
    // "Folder", "TAR File" or "File".
    static QString fallbackKind(const FileRecord& file, const QUrl& url);
};
