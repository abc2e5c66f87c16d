/*
 * Turns a clip's content into a list of type and bytes pairs, and leaves putting that list on the
 * clipboard or into a drag to the caller. The functions share no state and can be called in any
 * order. Only the image path reads a file and can end without a result.
 */
#include "Services/Paste/ClipboardWriter.h"

#include "Utils/ClipboardData/CopiedFileList.h"
#include "Utils/FileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>

namespace ClipboardWriter {

ClipboardContent textContent(const QString& text) {
    return {{QStringLiteral("text/plain"), text.toUtf8()}};
}

std::optional<ClipboardContent> imageContent(const QString& filePath) {
    // Only a regular file: a named pipe put where the image was would wait for a writer.
    const std::unique_ptr<QFile> file = FileUtils::openRegularFile(filePath);
    if (!file) {
        return std::nullopt;
    }
    // The bytes are read once, so the format test, the decoding and the copy offered under the own
    // type come from the same content.
    const QByteArray bytes = file->readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image to the decoded pixels, so the PNG comes out
    // upright; the original bytes keep their own orientation tag.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty()) {
        return std::nullopt;
    }
    const QString ownType = QStringLiteral("image/") + QString::fromLatin1(format);
    // A PNG goes out as read, with no decoding or second entry.
    if (format == "png") {
        return ClipboardContent{{ownType, bytes}};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&pngBuffer, "png");
    writer.setQuality(90);  // light compression: the paste should be quick
    if (!writer.write(image)) {
        return std::nullopt;
    }
    // A JPEG, for example, gives image/png first and image/jpeg second.
    return ClipboardContent{{QStringLiteral("image/png"), png}, {ownType, bytes}};
}

ClipboardContent richTextContent(const QString& richText, RichTextFormat format, const QString& plainText) {
    const QString type = format == RichTextFormat::rtf ? QStringLiteral("text/rtf") : QStringLiteral("text/html");
    ClipboardContent content{{type, richText.toUtf8()}};
    if (!plainText.isEmpty()) {
        content.append({QStringLiteral("text/plain"), plainText.toUtf8()});
    }
    return content;
}

ClipboardContent filesContent(const QStringList& paths) {
    QByteArray uriList;
    QByteArray copiedFiles("copy");
    QStringList texts;
    for (const QString& path : paths) {
        const QByteArray uri = FileUtils::fileURL(path).toEncoded();
        // The two lists separate differently: URLs u1 and u2 give "u1\r\nu2\r\n" here, but
        // "copy\nu1\nu2" for the copied-files types, with no newline at the end.
        uriList += uri + "\r\n";
        copiedFiles += "\n" + uri;
        // The text of the name's own bytes, never the characters that carry
        // them; a byte that is not UTF-8 reads as U+FFFD.
        texts.append(QString::fromUtf8(FileUtils::nativePath(path)));
    }
    ClipboardContent content{{CopiedFileList::uriListType(), uriList}};
    for (const QString& type : CopiedFileList::copiedFilesTypes()) {
        content.append({type, copiedFiles});
    }
    content.append({QStringLiteral("text/plain"), texts.join(QLatin1Char('\n')).toUtf8()});
    return content;
}

}  // namespace ClipboardWriter
