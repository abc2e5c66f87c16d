#pragma once

#include "Models/ClipRecord.h"
#include "Base/ColorScheme.h"
#include "Utils/Video/VideoFileMetadata.h"
#include "Views/Cards/RichTextCardPayload.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The text that names everything one card shows: clip id, kind, render
// revision, colour scheme, rich-text mode, interface language and, for
// videos, the cover and metadata the cell holds, for images whether their
// thumbnail is still being made; joined with U+001F.
struct ClipCardSnapshotFingerprint {
    QString cacheKey;
    // An image clip whose card thumbnail is being made in the background.
    bool imageThumbnailPending = false;

    ClipCardSnapshotFingerprint() = default;
    ClipCardSnapshotFingerprint(const ClipRecord& clipRecord, ColorScheme colorScheme,
                                            bool renderRichTextCardsAsPlainText,
                                            const std::optional<QByteArray>& videoThumbnail,
                                            const std::optional<VideoFileMetadata>& videoMetadata);
    // The same with the language given (tests and callers that hold it).
    ClipCardSnapshotFingerprint(const ClipRecord& clipRecord, ColorScheme colorScheme,
                                            bool renderRichTextCardsAsPlainText,
                                            const std::optional<QByteArray>& videoThumbnail,
                                            const std::optional<VideoFileMetadata>& videoMetadata,
                                            const QString& language);

    // "nil", or byte count ":" Base64 of the first 8 bytes ":" of the last 8.
    static QString smallDataSignature(const std::optional<QByteArray>& data);

    bool operator==(const ClipCardSnapshotFingerprint&) const = default;
};

// The card's footer.
struct CardBottomSnapshot {
    std::optional<QString> sourceAppId;
    QString title;
    QDateTime createdAt;
    std::optional<QString> extraInfo;
};

// One row of a multiple-files card.
struct MultipleFileSnapshot {
    QString filename;
    QString detail;
    QImage icon;
};

// The content cases of a card.
namespace CardContent {

struct Text {
    QString text;
    bool isMonospaced = false;
};
struct Image {
    QImage image;
    std::optional<QSizeF> imageSize;
    QString failedText;
    // No image yet, as its thumbnail is still being made: not a failure.
    bool isLoading = false;
};
struct Link {
    QString title;
    QString subtitle;
    QImage favicon;
    QImage preview;
};
struct RichText {
    std::optional<RichTextCardPayload> payload;
    QString fallbackText;
    bool isMonospaced = false;
};
struct Color {
    QString displayText;
    QColor color;
    QList<int> fingerprint;  // eight values, each 0 or 1
};
struct Video {
    QString pathPrefix;
    QString filename;
    QImage icon;
    QImage thumbnail;
    QString duration;
};
struct SingleFile {
    QString pathPrefix;
    QString filename;
    QImage icon;
};
struct MultipleFiles {
    QList<MultipleFileSnapshot> files;
};
struct EmptyFiles {
    QString text;
};

}  // namespace CardContent

// The card's main area, one case per content shape. Images are fully decoded;
// a null image means none.
struct CardContentSnapshot {
    using Text = CardContent::Text;
    using Image = CardContent::Image;
    using Link = CardContent::Link;
    using RichText = CardContent::RichText;
    using Color = CardContent::Color;
    using Video = CardContent::Video;
    using SingleFile = CardContent::SingleFile;
    using MultipleFiles = CardContent::MultipleFiles;
    using EmptyFiles = CardContent::EmptyFiles;

    enum class ReuseKind { text, richText, image, link, color, video, singleFile, multipleFiles, emptyFiles };

    std::variant<Text, Image, Link, RichText, Color, Video, SingleFile, MultipleFiles, EmptyFiles> value;

    ReuseKind reuseKind() const;
    qint64 estimatedCacheCost() const;
};

// Everything one card shows for one clip in one colour scheme.
struct ClipCardSnapshot {
    ClipCardSnapshotFingerprint fingerprint;
    ClipRecordType type = ClipRecordType::text;
    ColorScheme colorScheme = ColorScheme::light;
    std::optional<CardBottomSnapshot> bottom;
    CardContentSnapshot content;

    ClipCardSnapshot() = default;
    // Builds the snapshot of a clip (fingerprint made from the same inputs).
    ClipCardSnapshot(const ClipRecord& clipRecord, ColorScheme colorScheme,
                                 bool renderRichTextCardsAsPlainText, const std::optional<QByteArray>& videoThumbnail,
                                 const std::optional<VideoFileMetadata>& videoMetadata,
                                 ClipCardSnapshotFingerprint fingerprint);

    // Content cost plus footer cost, at least 1.
    qint64 estimatedCacheCost() const;

    // The low byte of the 64-bit FNV-1a hash of the UTF-8 text, bit 7 first.
    static QList<int> bitFingerprint8FNV1a(const QString& text);

    // Builder helpers.
    static constexpr int displayLineLimit = 15;
    static constexpr int displayCharacterLimit = 4096;
    static QString displayText(const ClipRecord& record, int lineLimit);
    static QString pathPrefix(const QUrl& url);
    static QImage linkFaviconImage(const ClipRecord& record);
};
