#pragma once

#include "Models/FileRecord.h"

#include <QString>
#include <QUrl>

// Texts of the file rows of file cards.
namespace FilesCardLocalization {

// The extension of the URL's last path component, as written; empty for
// names without one and for hidden names such as ".bashrc".
QString pathExtension(const QUrl& url);

// "Folder", the upper-case extension ("PDF"), or "File" without one.
QString fileKindLabel(const FileRecord& file);
// The kind label and the size text joined by " · ".
QString multipleFileItemInfo(const FileRecord& file);

}  // namespace FilesCardLocalization
