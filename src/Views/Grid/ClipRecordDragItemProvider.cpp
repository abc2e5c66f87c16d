/*
 * Decides whether a clip can be dragged and turns it into the mime data of the drag.
 * makeMimeData() first asks canMake(), and its later reads of optional fields rest on that answer,
 * so the two switches have to stay in step. Each branch then fills a list of formats, and these
 * are copied into the result after the clip's own id. Image files are looked at with a time limit
 * in both functions, and the stored thumbnail stands in for a file that cannot be read.
 */
#include "Views/Grid/ClipRecordDragItemProvider.h"

#include "Utils/ClipboardData/ClipRecordInternalDrag.h"
#include "Utils/ClipboardData/CopiedFileList.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Utils/Images/ImageUtils.h"
#include "Services/Paste/ClipboardWriter.h"

#include <QMimeData>

namespace ClipRecordDragItemProvider {

namespace {

// An empty string counts as no text, the same as an absent one.
bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// The mime subtype comes from the bytes themselves; when no image format is recognised the data is
// offered as image/png.
ClipboardContent thumbnailContent(const QByteArray& thumbnail) {
    const QString extension = ImageUtils::detectedImageExtension(thumbnail).value_or(QStringLiteral("png"));
    return {{QStringLiteral("image/") + extension, thumbnail}};
}

QStringList filePaths(const ClipRecord& record) {
    QStringList paths;
    for (const FileRecord& file : record.files.value_or(QList<FileRecord>())) {
        paths.append(file.path);
    }
    return paths;
}

// The image file's content for the drag, read through a look that waits at
// most LookedFileTypes::actionBound: none when it is gone, unreadable or on a
// file system that did not answer in time.
std::optional<ClipboardContent> imageFileContent(const QString& path) {
    // There are two layers of optional: the outer one is empty when the look ran out of time, the
    // inner one when imageContent() had nothing to give. The lambda holds its own copy of the
    // path, so it keeps no reference into this call.
    const std::optional<std::optional<ClipboardContent>> read = FileLooks::within<std::optional<ClipboardContent>>(
        QStringLiteral("image dragged: ") + FileUtils::shownText(path), {path}, LookedFileTypes::actionBound,
        [path] { return ClipboardWriter::imageContent(path); });
    return read.value_or(std::nullopt);
}

}  // namespace

// For rich text either form is enough, so makeMimeData() may find only one of them.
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
            // An image whose file is gone has nothing to drag; one whose file
            // system does not answer goes on with its stored path.
            const QString path = FileUtils::storedFileURL(*record.imageFilePath).toLocalFile();
            return FileLooks::within<bool>(QStringLiteral("image dragged: ") + FileUtils::shownText(path), {path},
                                           LookedFileTypes::actionBound,
                                           [path] { return FileUtils::existsOnDisk(path); })
                .value_or(true);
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
        // A link goes out as a URI list before the plain text formats. The address is trimmed here
        // and ended with a line break, while the text formats carry the clip's text unchanged.
        content.prepend({CopiedFileList::uriListType(), record.text->trimmed().toUtf8() + "\r\n"});
        break;
    case ClipRecordType::richText:
        if (hasText(record.richText)) {
            content = ClipboardWriter::richTextContent(*record.richText,
                                                        record.richTextFormat.value_or(RichTextFormat::rtf),
                                                        record.text.value_or(QString()));
        } else {
            // canMake() passed without rich text, so the plain text is present here.
            content = ClipboardWriter::textContent(*record.text);
        }
        break;
    case ClipRecordType::image:
        if (record.imageFilePath) {
            const QString path = FileUtils::storedFileURL(*record.imageFilePath).toLocalFile();
            if (std::optional<ClipboardContent> image = imageFileContent(path)) {
                content = std::move(*image);
            } else if (record.imageThumbnail) {
                content = thumbnailContent(*record.imageThumbnail);  // the file does not answer
            }
            // Besides the pixels, the drag names the file itself, using just the first of the
            // formats filesContent() gives. This holds even if neither file content nor thumbnail
            // was found.
            content.append(ClipboardWriter::filesContent({path}).first());
        } else {
            // Without a file path, canMake() has required a thumbnail.
            content = thumbnailContent(*record.imageThumbnail);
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
