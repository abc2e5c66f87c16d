/*
 * Turns a clip record into the ready-to-draw data of one card, and into the text key under which
 * that data is cached. A caller first makes the fingerprint, then hands it with the same inputs to
 * the snapshot constructor, which fills one content case by clip type and usually a footer. Stored
 * pictures come through ImageRenderCache and file icons through FileIconProvider while the build
 * runs. The constructor takes the pending flag from the fingerprint, so key and content agree on
 * it. The cost estimates then weigh the finished snapshot for the cache.
 */
#include "Views/Cards/ClipCardSnapshot.h"

#include "Services/Store/PendingImageThumbnails.h"
#include "Utils/Color/ColorUtils.h"
#include "Utils/Text/DataSizeUtils.h"
#include "Utils/Images/FileIconProvider.h"
#include "Utils/FileUtils.h"
#include "Utils/Images/ImageCacheCost.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Utils/Localization/L10n.h"
#include "Utils/MonospacedApps.h"
#include "Utils/Text/URLUtils.h"
#include "Views/Cards/CardImageCacheKey.h"
#include "Views/Cards/CardVideoSources.h"
#include "Views/Cards/FilesCardLocalization.h"
#include "Views/Cards/RichTextCardPayloadResolver.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Differs from the colons in the video signature and the tabs in encoded metadata, so neither
// reads as a field boundary.
constexpr QChar separator = QChar(0x1F);

// Adds up the encoded length per code unit: "é" counts 2, "€" 3 and an emoji stored as a surrogate
// pair 4. An unpaired surrogate counts 3.
qint64 utf8Bytes(const QString& text) {
    // UTF-8 length without building the bytes.
    qint64 bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The pair is one character of 4 bytes. Without this step its low half would fall into
            // the last branch and make it 7.
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qint64 imageBytes(const QImage& image) {
    return image.isNull() ? 0 : ImageCacheCost::decodedBytes(image);
}

// Empty when the path has no extension; callers then choose a title without a format.
QString extensionLabel(const QUrl& url) {
    return FilesCardLocalization::pathExtension(url).toLower().toUpper();
}

}  // namespace

// ---- Fingerprint ----

ClipCardSnapshotFingerprint::ClipCardSnapshotFingerprint(
    const ClipRecord& clipRecord, ColorScheme colorScheme, bool renderRichTextCardsAsPlainText,
    const std::optional<QByteArray>& videoThumbnail, const std::optional<VideoFileMetadata>& videoMetadata)
    : ClipCardSnapshotFingerprint(clipRecord, colorScheme, renderRichTextCardsAsPlainText, videoThumbnail,
                                              videoMetadata, L10n::shared().effectiveLanguage()) {}

// Joins the fields in a fixed order, the kind-specific part after the language. The record's text
// and other content are not in the key, so an edit reaches the card only through a changed render
// revision. Text, link and colour clips leave the kind part empty and their key ends in a
// separator.
ClipCardSnapshotFingerprint::ClipCardSnapshotFingerprint(
    const ClipRecord& clipRecord, ColorScheme colorScheme, bool renderRichTextCardsAsPlainText,
    const std::optional<QByteArray>& videoThumbnail, const std::optional<VideoFileMetadata>& videoMetadata,
    const QString& language) {
    QString kindPart;
    if (clipRecord.type == ClipRecordType::video) {
        kindPart = smallDataSignature(videoThumbnail) + u':' +
                   (videoMetadata ? CardVideoSources::encoded(*videoMetadata) : QString());
    } else if (clipRecord.type == ClipRecordType::image) {
        // Asked once and kept, because the snapshot constructor uses the same answer for its
        // loading state. When the thumbnail is no longer pending the key loses this part, so the
        // loading card is not found again.
        imageThumbnailPending = PendingImageThumbnails::contains(clipRecord.id);
        if (imageThumbnailPending) kindPart = QStringLiteral("thumbnail-pending");
    }
    cacheKey.reserve(96 + kindPart.size());
    cacheKey += CardImageCacheKey::idText(clipRecord.id);
    cacheKey += separator;
    cacheKey += rawValue(clipRecord.type);
    cacheKey += separator;
    cacheKey += QString::number(clipRecord.renderRevisionValue());
    cacheKey += separator;
    cacheKey += colorScheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
    cacheKey += separator;
    cacheKey += renderRichTextCardsAsPlainText ? QStringLiteral("plain-rich-text") : QStringLiteral("rich-text");
    cacheKey += separator;
    cacheKey += language;
    cacheKey += separator;
    cacheKey += kindPart;
    if (clipRecord.type == ClipRecordType::files || clipRecord.type == ClipRecordType::video) {
        // Their icons are of the stored facts until looks at the files answer.
        cacheKey += separator;
        // A changed generation gives a new key, so a card built with earlier icons is no longer
        // found and gets rebuilt.
        cacheKey += QString::number(LookedFileTypes::shared().generation());
    }
}

// Describes the bytes without copying them whole into the key. The three bytes "abc" give
// "3:YWJj:YWJj", as both ends cover all of them. Present but empty data gives "0::", which stays
// distinct from "nil". In data longer than 16 bytes the middle does not affect the result.
QString ClipCardSnapshotFingerprint::smallDataSignature(const std::optional<QByteArray>& data) {
    if (!data) {
        return QStringLiteral("nil");
    }
    return QString::number(data->size()) + u':' + QString::fromLatin1(data->left(8).toBase64()) + u':' +
           QString::fromLatin1(data->right(8).toBase64());
}

// ---- Content ----

CardContentSnapshot::ReuseKind CardContentSnapshot::reuseKind() const {
    // Rich text without a payload has only its fallback text to show, so it counts as plain text.
    // There is no catch-all overload: a new content case fails to compile until it is handled here
    // and in the cost visitor.
    struct Visitor {
        ReuseKind operator()(const Text&) const { return ReuseKind::text; }
        ReuseKind operator()(const RichText& r) const { return r.payload ? ReuseKind::richText : ReuseKind::text; }
        ReuseKind operator()(const Image&) const { return ReuseKind::image; }
        ReuseKind operator()(const Link&) const { return ReuseKind::link; }
        ReuseKind operator()(const Color&) const { return ReuseKind::color; }
        ReuseKind operator()(const Video&) const { return ReuseKind::video; }
        ReuseKind operator()(const SingleFile&) const { return ReuseKind::singleFile; }
        ReuseKind operator()(const MultipleFiles&) const { return ReuseKind::multipleFiles; }
        ReuseKind operator()(const EmptyFiles&) const { return ReuseKind::emptyFiles; }
    };
    return std::visit(Visitor{}, value);
}

// An estimate, not a measured size: decoded bytes for images, twice the UTF-8 length for text and
// 8 per character of attributed text. A rich text of 1000 ASCII characters with an equally long
// fallback costs 8000 + 2000 = 10000.
qint64 CardContentSnapshot::estimatedCacheCost() const {
    struct Visitor {
        qint64 operator()(const Text& c) const { return 2 * utf8Bytes(c.text); }
        qint64 operator()(const Image& c) const { return imageBytes(c.image) + 2 * utf8Bytes(c.failedText); }
        qint64 operator()(const Link& c) const {
            return 2 * (utf8Bytes(c.title) + utf8Bytes(c.subtitle)) + imageBytes(c.favicon) + imageBytes(c.preview);
        }
        qint64 operator()(const RichText& c) const {
            return (c.payload ? 8 * qint64(c.payload->attributedString.length()) : 0) + 2 * utf8Bytes(c.fallbackText);
        }
        qint64 operator()(const Color& c) const { return 2 * utf8Bytes(c.displayText); }
        qint64 operator()(const Video& c) const {
            return 2 * (utf8Bytes(c.pathPrefix) + utf8Bytes(c.filename) + utf8Bytes(c.duration)) +
                   imageBytes(c.icon) + imageBytes(c.thumbnail);
        }
        qint64 operator()(const SingleFile& c) const {
            return 2 * (utf8Bytes(c.pathPrefix) + utf8Bytes(c.filename)) + imageBytes(c.icon);
        }
        qint64 operator()(const MultipleFiles& c) const {
            qint64 sum = 0;
            for (const auto& row : c.files) {
                sum += 2 * (utf8Bytes(row.filename) + utf8Bytes(row.detail)) + imageBytes(row.icon);
            }
            return sum;
        }
        qint64 operator()(const EmptyFiles& c) const { return 2 * utf8Bytes(c.text); }
    };
    return std::visit(Visitor{}, value);
}

// ---- Snapshot ----

qint64 ClipCardSnapshot::estimatedCacheCost() const {
    qint64 footer = 0;
    if (bottom) {
        footer = 2 * (utf8Bytes(bottom->title) + (bottom->extraInfo ? utf8Bytes(*bottom->extraInfo) : 0));
    }
    // Empty content without a footer sums to 0; the floor of 1 keeps such an entry from being free
    // in the cache's accounting.
    return std::max<qint64>(content.estimatedCacheCost() + footer, 1);
}

// Hashes byte by byte, XOR first and then multiply, with overflow cut to 8 bits. For "a" (0x61):
// 0x25 ^ 0x61 = 0x44, times 0xb3 is 0x2f8c, low byte 0x8c, so the bits are 1,0,0,0,1,1,0,0.
QList<int> ClipCardSnapshot::bitFingerprint8FNV1a(const QString& text) {
    // Only the low byte is used, which depends only on the low bytes of the
    // 64-bit offset basis (0x25) and prime (0xb3).
    quint8 hash = 0x25;
    for (const char byte : text.toUtf8()) {
        hash = quint8((hash ^ quint8(byte)) * 0xb3);
    }
    QList<int> bits;
    bits.reserve(8);
    for (int bit = 7; bit >= 0; --bit) {
        bits.append((hash >> bit) & 1);
    }
    return bits;
}

// Cuts the source to the line and character limits and writes every kind of break as a line feed.
// With a limit of 2, "a\r\nb\nc" becomes "a\nb". The rich text source is used only when the record
// has no text at all; a present but empty text gives an empty result.
QString ClipCardSnapshot::displayText(const ClipRecord& record, int lineLimit) {
    const QString source = record.text ? *record.text : record.richText.value_or(QString());
    if (lineLimit < 1 || source.isEmpty()) {
        return {};
    }
    QString result;
    result.reserve(512);
    int lines = 1;
    int kept = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source);
    qsizetype start = 0;
    while (start < source.size()) {
        // Counts whole graphemes and leaves breaks out, so a result at the limit can hold more
        // than 4096 UTF-16 units.
        if (kept >= displayCharacterLimit) {
            break;
        }
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary. Taking the rest of the text then
        // keeps the loop moving forward, so it ends.
        if (end <= start) {
            end = source.size();
        }
        const QStringView character = QStringView(source).mid(start, end - start);
        // A carriage return and line feed form one character (and one break).
        const bool lineBreak = character == u"\n" || character == u"\r" || character == u"\r\n";
        if (lineBreak) {
            // Stops before the break is written, so text cut by the line limit does not end in an
            // empty line.
            if (lines == lineLimit) {
                break;
            }
            result += u'\n';
            ++lines;
        } else {
            result += character;
            ++kept;
        }
        start = end;
    }
    return result;
}

// Gives the parent folder with a closing slash: "/srv/docs/a.txt" leads to "/srv/docs/". Trailing
// slashes go first, so the folder "/srv/docs/" yields "/srv/" and not itself.
QString ClipCardSnapshot::pathPrefix(const QUrl& url) {
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    // Covers an item directly under the root (index 0) and a path without any slash (-1).
    if (slash <= 0) {
        return QStringLiteral("/");
    }
    return FileUtils::shownText(path.left(slash)) + u'/';
}

// The icon file comes first; the bytes in the record serve when no path is set or the file gives
// no image. A null image means neither source was there or decoded.
QImage ClipCardSnapshot::linkFaviconImage(const ClipRecord& record) {
    ImageRenderCache& images = ImageRenderCache::shared();
    if (record.linkFaviconFilePath) {
        const QImage image = images.imageAtPath(CardImageCacheKey::linkFaviconFile(*record.linkFaviconFilePath),
                                                *record.linkFaviconFilePath);
        if (!image.isNull()) {
            return image;
        }
    }
    if (record.linkFavicon) {
        return images.image(CardImageCacheKey::linkFavicon(record), record.linkFavicon);
    }
    return {};
}

// Stores the given fingerprint without checking it, so it must come from these same arguments.
// Since it is moved into the member, the body has to read this->fingerprint; the parameter of the
// same name is already emptied.
ClipCardSnapshot::ClipCardSnapshot(const ClipRecord& clipRecord, ColorScheme colorScheme,
                                                           bool renderRichTextCardsAsPlainText,
                                                           const std::optional<QByteArray>& videoThumbnail,
                                                           const std::optional<VideoFileMetadata>& videoMetadata,
                                                           ClipCardSnapshotFingerprint fingerprint)
    : fingerprint(std::move(fingerprint)), type(clipRecord.type), colorScheme(colorScheme) {
    const L10n& l10n = L10n::shared();
    ImageRenderCache& images = ImageRenderCache::shared();
    const qint64 revision = clipRecord.renderRevisionValue();
    // Branches that skip this call, those for clips without files, leave the card with no footer.
    auto footer = [&](QString title, std::optional<QString> extraInfo) {
        bottom = CardBottomSnapshot{clipRecord.sourceAppId, std::move(title), clipRecord.createdAt,
                                          std::move(extraInfo)};
    };
    // Shows the record's stored count, not the length of the shortened display text; a missing
    // count shows as 0.
    auto charactersInfo = [&] {
        return l10n.text(QStringLiteral("card.info_characters"), clipRecord.textCount.value_or(0));
    };
    const QList<FileRecord> files = clipRecord.files.value_or(QList<FileRecord>());

    switch (clipRecord.type) {
    case ClipRecordType::text:
        content.value = CardContentSnapshot::Text{displayText(clipRecord, displayLineLimit),
                                                        MonospacedApps::contains(clipRecord.sourceAppId)};
        footer(l10n[QStringLiteral("card.title_text")], charactersInfo());
        break;

    case ClipRecordType::image: {
        const QString title =
            clipRecord.imageFormat
                ? l10n.text(QStringLiteral("card.title_image_with_format"), rawValue(*clipRecord.imageFormat).toUpper())
                : l10n[QStringLiteral("card.title_image")];
        QImage image;
        if (clipRecord.imageThumbnail) {
            image = images.image(CardImageCacheKey::joined(QStringLiteral("image-card-thumbnail"), clipRecord.id,
                                                                 revision),
                                 clipRecord.imageThumbnail);
        }
        std::optional<QSizeF> imageSize;
        // The size is in logical units: 400 pixels at a pixel ratio of 2 count as 200. It stays
        // unset without an image.
        if (!image.isNull()) {
            imageSize = image.deviceIndependentSize();
        }
        // A null image is loading only while its thumbnail was pending at fingerprint time;
        // otherwise the view can take it as failed.
        content.value = CardContentSnapshot::Image{image, imageSize, l10n[QStringLiteral("card.image_load_failed")],
                                                   image.isNull() && this->fingerprint.imageThumbnailPending};
        // These are the dimensions stored for the clip, not those of the thumbnail drawn above.
        footer(title, QStringLiteral("%1x%2").arg(clipRecord.imageWidth.value_or(0)).arg(clipRecord.imageHeight.value_or(0)));
        break;
    }

    case ClipRecordType::files: {
        if (files.isEmpty()) {
            content.value = CardContentSnapshot::EmptyFiles{l10n[QStringLiteral("card.no_files")]};
            break;
        }
        if (files.size() == 1) {
            const FileRecord& file = files.first();
            const QUrl url = FileUtils::storedFileURL(file.path);
            content.value = CardContentSnapshot::SingleFile{
                pathPrefix(url), FileUtils::filename(url),
                FileIconProvider::fileManagerIcon(file.path, 72, file.isDirectory)};
            QString title;
            if (file.isDirectory) {
                title = l10n[QStringLiteral("card.title_folder")];
            } else {
                // Asked only for non-folders, so a folder with a dot in its name still gets the
                // folder title.
                const QString extension = extensionLabel(url);
                title = extension.isEmpty() ? l10n[QStringLiteral("card.title_file")]
                                            : l10n.text(QStringLiteral("card.title_file_with_format"), extension);
            }
            footer(title, DataSizeUtils::formatBytesToReadableSize(file.size));
            break;
        }
        // Sorts a copy, oldest first; files with equal times keep their stored order.
        QList<FileRecord> ordered = files;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const FileRecord& a, const FileRecord& b) { return a.createdAt < b.createdAt; });
        CardContentSnapshot::MultipleFiles rows;
        // At most six rows are built, while the footer below counts and sums all files: ten files
        // give six rows, a count of 10 and the size of all ten.
        for (qsizetype i = 0; i < std::min<qsizetype>(6, ordered.size()); ++i) {
            const FileRecord& file = ordered[i];
            // Skipping empty parts lets "/srv/docs/" yield "docs"; "/" has no parts and gets an
            // empty name.
            const QStringList components = file.path.split(u'/', Qt::SkipEmptyParts);
            const QString name = components.isEmpty() ? QString() : FileUtils::shownText(components.last());
            rows.files.append(MultipleFileSnapshot{name, FilesCardLocalization::multipleFileItemInfo(file),
                                                   FileIconProvider::fileManagerIcon(file.path, 24, file.isDirectory)});
        }
        qint64 totalSize = 0;
        for (const FileRecord& file : files) {
            totalSize += file.size;
        }
        content.value = std::move(rows);
        footer(l10n.text(QStringLiteral("card.title_files_with_count"), qint64(files.size())),
               DataSizeUtils::formatBytesToReadableSize(totalSize));
        break;
    }

    case ClipRecordType::video: {
        if (files.isEmpty()) {
            content.value = CardContentSnapshot::EmptyFiles{l10n[QStringLiteral("card.no_files")]};
            break;
        }
        const FileRecord& file = files.first();
        const QUrl url = FileUtils::storedFileURL(file.path);
        const QString format = extensionLabel(url);
        // A cover handed in by the caller wins over the record's own or cached one; the metadata
        // below follows the same order.
        const std::optional<QByteArray> cover = videoThumbnail ? videoThumbnail : CardVideoSources::thumbnail(file);
        QImage thumbnail;
        if (cover) {
            thumbnail = images.image(CardImageCacheKey::videoThumbnail(file.id, revision, *cover), cover);
        }
        const std::optional<VideoFileMetadata> metadata = videoMetadata ? videoMetadata : CardVideoSources::metadata(file);
        // Without metadata the duration is passed as unset, which shows as "--:--".
        content.value = CardContentSnapshot::Video{
            pathPrefix(url), FileUtils::filename(url), FileIconProvider::fileManagerIcon(file.path, 72, file.isDirectory), thumbnail,
            CardVideoSources::durationText(metadata ? metadata->duration : std::nullopt)};
        const QString video = l10n[QStringLiteral("card.title_video")];
        footer(format.isEmpty() ? video : format + u' ' + video, DataSizeUtils::formatBytesToReadableSize(file.size));
        break;
    }

    case ClipRecordType::richText: {
        // Stays unset in plain-text mode, which makes reuseKind() report text. The fallback text
        // is filled in both modes.
        std::optional<RichTextCardPayload> payload;
        if (!renderRichTextCardsAsPlainText) {
            payload = RichTextCardPayloadResolver::payload(clipRecord);
        }
        content.value = CardContentSnapshot::RichText{std::move(payload), displayText(clipRecord, displayLineLimit),
                                                            MonospacedApps::contains(clipRecord.sourceAppId)};
        footer(l10n[QStringLiteral("card.title_rich_text")], charactersInfo());
        break;
    }

    case ClipRecordType::color: {
        // The swatch and the bits come from the stored colour, the visible text and format from
        // the clip's text. A colour that does not parse is drawn transparent.
        const QString stored = clipRecord.color.value_or(QString());
        const auto parsed = ColorUtils::rgbStringToColor(stored);
        content.value = CardContentSnapshot::Color{clipRecord.text.value_or(QString()),
                                                         parsed ? parsed->toQColor() : QColor(Qt::transparent),
                                                         bitFingerprint8FNV1a(stored)};
        footer(QStringLiteral("Color"), ColorUtils::getColorFormat(clipRecord.text.value_or(QString())));
        break;
    }

    case ClipRecordType::link: {
        // Strict parsing makes malformed text invalid. The subtitle is then empty, and so is the
        // title unless the record has its own.
        const QUrl url(clipRecord.text.value_or(QString()), QUrl::StrictMode);
        const bool hasUrl = url.isValid() && !url.isEmpty();
        QImage preview;
        if (clipRecord.linkImage) {
            preview = images.image(CardImageCacheKey::joined(QStringLiteral("link-preview"), clipRecord.id, revision),
                                   clipRecord.linkImage);
        }
        const QString title = clipRecord.linkTitle ? *clipRecord.linkTitle
                                                   : (hasUrl ? URLUtils::displayHostPort(url) : QString());
        content.value = CardContentSnapshot::Link{title, hasUrl ? URLUtils::displayHostPortWithPath(url) : QString(),
                                                        linkFaviconImage(clipRecord), preview};
        footer(l10n[QStringLiteral("card.title_link")], std::nullopt);
        break;
    }
    }
}
