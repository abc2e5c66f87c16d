/*
 * Turns what a clipboard offers into one piece of content: a file list, an image or a text with an
 * optional rich companion. The type names alone first decide which kinds are worth trying, and
 * resolvedContent then reads those kinds in order until one yields something. kindsAfter gives the
 * kinds left behind a chosen one, so that a caller can pass them back to resolvedContent and carry
 * on from there. Nothing is remembered between calls, and the fingerprint of a result depends on
 * its content alone, so two captures can be compared by digest.
 */
#include "Services/Capture/ClipboardSnapshotResolver.h"

#include "Services/Store/ClipItemLooks.h"
#include "Utils/ClipboardData/CopiedFileList.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"

#include <QCryptographicHash>
#include <QStringConverter>
#include <QStringDecoder>

namespace ClipboardSnapshotResolver {

namespace {

// Plain-text targets, preferred first; STRING is Latin-1.
const QStringList& plainTextTypes() {
    static const QStringList types = {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
                                      QStringLiteral("text/plain"), QStringLiteral("STRING")};
    // The one static list is returned by reference, so begin() and end() taken from two separate
    // calls, as advertisedContentKinds does, belong to the same list. Returning a copy would break
    // that.
    return types;
}

// Tried in this order by textContent, where the first one that can be read becomes the companion.
const QStringList& rtfTypes() {
    static const QStringList types = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                      QStringLiteral("text/richtext")};
    return types;
}

const QString htmlType = QStringLiteral("text/html");
const QString tiffType = QStringLiteral("image/tiff");

bool isImageType(const QString& type) {
    // Case is ignored here, while the other type checks in these functions compare names exactly.
    return type.startsWith(QLatin1String("image/"), Qt::CaseInsensitive);
}

// Text in the encoding its bytes announce (a UTF-16 byte-order mark, as some
// browsers write HTML), else UTF-8; trailing NULs dropped.
QString decodeText(const QByteArray& bytes) {
    // Without a byte-order mark this is empty and UTF-8 is used. For example, the bytes FF FE 41
    // 00 are taken as little-endian UTF-16 and decode to "A", with the mark itself left out.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    // Only NULs at the end go: "ab" followed by two NULs becomes "ab", while a NUL between letters
    // stays.
    while (text.endsWith(QChar(0))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

ResolvedContent ResolvedContent::makeFiles(QList<QUrl> files) {
    ResolvedContent content;
    content.kind = ContentKind::files;
    content.files = std::move(files);
    return content;
}

ResolvedContent ResolvedContent::makeImage(QByteArray image) {
    ResolvedContent content;
    content.kind = ContentKind::image;
    content.image = std::move(image);
    return content;
}

ResolvedContent ResolvedContent::makeText(QString text, std::optional<QString> richText,
                                          std::optional<RichTextFormat> format) {
    ResolvedContent content;
    content.kind = ContentKind::text;
    content.text = std::move(text);
    // Rich text is of no use without knowing its format, so if either is missing both stay unset
    // and the content is plain text.
    if (richText && format) {
        content.richText = std::move(richText);
        content.richTextFormat = format;
    }
    return content;
}

QString kindName(ContentKind kind) {
    switch (kind) {
    case ContentKind::files: return QStringLiteral("files");
    case ContentKind::image: return QStringLiteral("image");
    case ContentKind::text: return QStringLiteral("text");
    }
    return {};
}

bool isMarkedSecret(Clipboard& clipboard, const QStringList& types) {
    // Without the hint type nothing is read, so ordinary copies cost no request to the owner.
    if (!types.contains(passwordManagerHintType)) {
        return false;
    }
    const std::optional<QByteArray> hint = clipboard.data(passwordManagerHintType);
    // Surrounding whitespace is ignored but case counts: "secret" with a newline after it matches,
    // "Secret" does not.
    return hint && hint->trimmed() == "secret";
}

// Looks at type names only and reads no data, so a kind listed here may still yield nothing. The
// order of the checks is the order of capture: text/plain offered before image/png still gives
// image, then text. HTML or RTF without a plain-text type adds no kind.
QList<ContentKind> advertisedContentKinds(const QStringList& types) {
    QList<ContentKind> kinds;
    const auto offered = [&](const QString& type) { return types.contains(type); };
    if (offered(CopiedFileList::uriListType()) ||
        std::any_of(CopiedFileList::copiedFilesTypes().begin(), CopiedFileList::copiedFilesTypes().end(), offered)) {
        kinds.append(ContentKind::files);
    }
    if (std::any_of(types.begin(), types.end(), isImageType)) {
        kinds.append(ContentKind::image);
    }
    if (std::any_of(plainTextTypes().begin(), plainTextTypes().end(),
                    [&](const QString& type) { return types.contains(type); })) {
        kinds.append(ContentKind::text);
    }
    return kinds;
}

std::optional<ResolvedContent> resolvedContent(Clipboard& clipboard, const QStringList& types,
                                               const std::optional<QList<ContentKind>>& considering) {
    // An empty list passed in is not the same as none: it means nothing is left to try, and the
    // result is empty.
    const QList<ContentKind> kinds = considering ? *considering : advertisedContentKinds(types);
    for (const ContentKind kind : kinds) {
        switch (kind) {
        case ContentKind::files: {
            QList<QUrl> folders;
            QList<QUrl> files = explicitExistingFileURLs(clipboard, types, &folders);
            // A list whose files are all gone counts as no content, so the loop moves on to the
            // image or text offered beside it.
            if (!files.isEmpty()) {
                ResolvedContent content = ResolvedContent::makeFiles(std::move(files));
                content.folders = std::move(folders);
                return content;
            }
            break;
        }
        case ContentKind::image:
            if (std::optional<QByteArray> image = firstImageData(clipboard, types)) {
                return ResolvedContent::makeImage(std::move(*image));
            }
            break;
        case ContentKind::text:
            if (std::optional<ResolvedContent> text = textContent(clipboard, types)) {
                return text;
            }
            break;
        }
    }
    return std::nullopt;
}

QList<QUrl> explicitExistingFileURLs(Clipboard& clipboard, const QStringList& types, QList<QUrl>* folders) {
    using CopiedFileList::Form;
    QList<QUrl> candidates;
    if (types.contains(CopiedFileList::uriListType())) {
        if (const std::optional<QByteArray> list = clipboard.data(CopiedFileList::uriListType())) {
            candidates = CopiedFileList::localFileURLs(*list, Form::uriList);
        }
    }
    for (const QString& type : CopiedFileList::copiedFilesTypes()) {
        // The first type that yields local files wins; the rest are then not read.
        if (!candidates.isEmpty() || !types.contains(type)) {
            continue;
        }
        if (const std::optional<QByteArray> list = clipboard.data(type)) {
            candidates = CopiedFileList::localFileURLs(*list, Form::copiedFiles);
        }
    }
    // Leaving here also guarantees that paths.first() below has an entry.
    if (candidates.isEmpty()) {
        return {};
    }
    // Each entry's canonical form, whether it exists and whether it is a
    // folder, as the file system says within its bound.
    struct Looked {
        QList<QUrl> existing;
        QList<QUrl> folders;
    };
    QList<QUrl> lexical;
    QStringList paths;
    for (const QUrl& url : std::as_const(candidates)) {
        lexical.append(FileUtils::lexicalCopiedFileURL(url));
        paths.append(lexical.last().toLocalFile());
    }
    // The lambda holds its own copy of the candidates and returns what it found by value, so it
    // touches neither the caller's `folders` nor the locals here. The label names the first path
    // and counts the others: three paths give the first "and 2 more".
    const std::optional<Looked> looked = FileLooks::within<Looked>(
        QStringLiteral("copied files looked at: ") + paths.first() +
            (paths.size() > 1 ? QStringLiteral(" and %1 more").arg(paths.size() - 1) : QString()),
        paths, ClipItemLooks::bound, [candidates] {
            Looked found;
            for (const QUrl& url : candidates) {
                const QUrl normalized = FileUtils::normalizedCopiedFileURL(url);
                // Real files on disk only; never Qt's own ":" resources.
                const FileUtils::EntryKind kind = FileUtils::entryKind(normalized.toLocalFile());
                if (kind == FileUtils::EntryKind::missing) continue;
                found.existing.append(normalized);
                if (kind == FileUtils::EntryKind::directory) found.folders.append(normalized);
            }
            return found;
        });
    if (!looked) {
        // The file system did not answer: the copy is kept as its text names
        // it, none of it known to be a folder.
        return lexical;
    }
    // Folders are in the same normalized form as the returned files, so an entry can be looked up
    // in both lists.
    if (folders) *folders = looked->folders;
    return looked->existing;
}

// TIFF is preferred wherever it stands in the list; after it the owner's order decides. A type
// that answers with no bytes is passed over for the next.
std::optional<QByteArray> firstImageData(Clipboard& clipboard, const QStringList& types) {
    if (types.contains(tiffType)) {
        if (std::optional<QByteArray> tiff = clipboard.data(tiffType); tiff && !tiff->isEmpty()) {
            return tiff;
        }
    }
    for (const QString& type : types) {
        if (type == tiffType || !isImageType(type)) {
            continue;
        }
        if (std::optional<QByteArray> image = clipboard.data(type); image && !image->isEmpty()) {
            return image;
        }
    }
    return std::nullopt;
}

std::optional<ResolvedContent> textContent(Clipboard& clipboard, const QStringList& types) {
    std::optional<QString> plain;
    for (const QString& type : plainTextTypes()) {
        if (!types.contains(type)) {
            continue;
        }
        // Unlike with images, an empty answer counts as read and ends the search with an empty
        // text.
        if (const std::optional<QByteArray> bytes = clipboard.data(type)) {
            plain = type == QLatin1String("STRING") ? QString::fromLatin1(*bytes) : decodeText(*bytes);
            break;
        }
    }
    // A rich companion is never captured without its plain text.
    if (!plain) {
        return std::nullopt;
    }
    // At most one companion is kept, and HTML is read only when no RTF type gave data.
    for (const QString& type : rtfTypes()) {
        if (!types.contains(type)) {
            continue;
        }
        if (const std::optional<QByteArray> rtf = clipboard.data(type)) {
            return ResolvedContent::makeText(*plain, decodeText(*rtf), RichTextFormat::rtf);
        }
    }
    if (types.contains(htmlType)) {
        if (const std::optional<QByteArray> html = clipboard.data(htmlType)) {
            return ResolvedContent::makeText(*plain, decodeText(*html), RichTextFormat::html);
        }
    }
    return ResolvedContent::makeText(*plain);
}

QByteArray fingerprint(const ResolvedContent& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length before it, so no two contents run together alike.
    const auto add = [&hash](const QByteArray& part) {
        const qint64 size = part.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        hash.addData(part);
    };
    add(kindName(content.kind).toUtf8());
    switch (content.kind) {
    case ContentKind::files:
        // The folders list takes no part, so the digest does not depend on which entries were
        // known to be folders.
        for (const QUrl& url : content.files) {
            add(url.toEncoded());
        }
        break;
    case ContentKind::image: add(content.image); break;
    case ContentKind::text:
        add(content.text.toUtf8());
        // A missing companion still adds two empty parts, so each text has the same number of
        // parts. Plain "ab" is hashed as "text", "ab", nothing, nothing, with the lengths 4, 2, 0
        // and 0.
        add(content.richTextFormat ? rawValue(*content.richTextFormat).toUtf8() : QByteArray());
        add(content.richText.value_or(QString()).toUtf8());
        break;
    }
    return hash.result();
}

QList<ContentKind> kindsAfter(const QList<ContentKind>& kinds, ContentKind kind) {
    const qsizetype at = kinds.indexOf(kind);
    // With files, image and text, asking after image gives text, and asking after text gives an
    // empty list. A kind not in the list also gives an empty list, not the whole one.
    return at < 0 ? QList<ContentKind>() : kinds.mid(at + 1);
}

}  // namespace ClipboardSnapshotResolver
