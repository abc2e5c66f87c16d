#include "Views/Grid/ClipRecordDragItemProvider.h"

#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "Utils/ClipboardData/CopiedFileList.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/ImageUtils.h"
#include "Services/Paste/ClipboardWriter.h"

#include <QFileInfo>
#include <QMimeData>

namespace ClipRecordDragItemProvider {

namespace {

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

QStringList filePaths(const ClipRecord& record) {
    QStringList paths;
    for (const FileRecord& file : record.files.value_or(QList<FileRecord>())) {
        paths.append(file.path);
    }
    return paths;
}

}  // namespace

bool canMake(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::color:
    case ClipRecordType::link:
        return hasText(record.text);
    case ClipRecordType::richText:
        return hasText(record.richText) || hasText(record.text);
    case ClipRecordType::image:
        if (record.imageFilePath) {
            return QFileInfo::exists(FileUtils::normalizedFileURL(*record.imageFilePath).toLocalFile());
        }
        return record.imageThumbnail.has_value();
    case ClipRecordType::files:
    case ClipRecordType::video:
        return !record.files.value_or(QList<FileRecord>()).isEmpty();
    }
    return false;
}

QMimeData* makeMimeData(const ClipRecord& record) {
    if (!canMake(record)) {
        return nullptr;
    }
    ClipboardContent content;
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::color:
        content = ClipboardWriter::textContent(*record.text);
        break;
    case ClipRecordType::link:
        content = ClipboardWriter::textContent(*record.text);
        content.prepend({CopiedFileList::uriListType(), record.text->trimmed().toUtf8() + "\r\n"});
        break;
    case ClipRecordType::richText:
        if (hasText(record.richText)) {
            content = ClipboardWriter::richTextContent(*record.richText,
                                                        record.richTextFormat.value_or(RichTextFormat::rtf),
                                                        record.text.value_or(QString()));
        } else {
            content = ClipboardWriter::textContent(*record.text);
        }
        break;
    case ClipRecordType::image:
        if (record.imageFilePath) {
            const QString path = FileUtils::normalizedFileURL(*record.imageFilePath).toLocalFile();
            content = ClipboardWriter::imageContent(path).value_or(ClipboardContent());
            content.append(ClipboardWriter::filesContent({path}).first());
        } else {
            const QString extension =
                ImageUtils::detectedImageExtension(*record.imageThumbnail).value_or(QStringLiteral("png"));
            content = {{QStringLiteral("image/") + extension, *record.imageThumbnail}};
        }
        break;
    case ClipRecordType::files:
    case ClipRecordType::video:
        content = ClipboardWriter::filesContent(filePaths(record));
        break;
    }
    auto* mime = new QMimeData();
    mime->setData(ClipRecordInternalDrag::recordType(), ClipRecordInternalDrag::payload(record.id));
    for (const ClipboardFormat& format : std::as_const(content)) {
        mime->setData(format.type, format.data);
    }
    return mime;
}

}  // namespace ClipRecordDragItemProvider
