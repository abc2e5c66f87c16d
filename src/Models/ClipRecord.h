#pragma once

#include "Models/ClipRecordType.h"
#include "Models/ColorFormat.h"
#include "Models/FileRecord.h"
#include "Models/ImageFormat.h"
#include "Models/RichTextFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

// One clip, as a plain value loaded from the store. Writes go through the clip
// store or the space store only; views read values handed out by
// ClipRecordQueries and fetch again by id when they need fresh data.
//
// List reads leave the byte fields (imageThumbnail, linkImage, linkFavicon) and
// `files` unloaded to keep lists cheap: `blobsLoaded` and `filesLoaded` say
// whether those fields reflect the store. ClipRecordQueries loads them on demand.
// The views' lists also read only the first part of long texts (`textIsPrefix`);
// such a record is for showing and searching, never for writing back or pasting.
struct ClipRecord {
    QUuid id;
    ClipRecordType type = ClipRecordType::text;
    QDateTime createdAt;
    QDateTime lastPasteAt;
    qint64 pasteCount = 0;
    std::optional<qint64> renderRevision;  // absent reads as 0
    std::optional<QUuid> space;            // id of the ClipSpace the clip is filed in
    std::optional<QDateTime> spaceAddedAt;
    std::optional<bool> hiddenInHistory;   // absent reads as false
    std::optional<QString> sourceApp;
    std::optional<QString> sourceAppId;
    std::optional<QString> text;
    std::optional<qint64> textCount;       // user-perceived characters of `text`
    std::optional<QByteArray> imageThumbnail;
    std::optional<qint64> imageHeight;
    std::optional<qint64> imageWidth;
    std::optional<QString> imageFilePath;
    std::optional<ImageFormat> imageFormat;
    std::optional<QList<FileRecord>> files;
    std::optional<QString> richText;
    std::optional<RichTextFormat> richTextFormat;
    std::optional<QString> color;          // "rgba(R, G, B, A)"
    std::optional<ColorFormat> colorFormat;
    std::optional<QString> linkTitle;
    std::optional<QByteArray> linkImage;
    std::optional<QByteArray> linkFavicon;
    std::optional<QString> linkFaviconFilePath;

    bool blobsLoaded = true;  // false on records read by the list queries
    bool filesLoaded = true;  // false on records read by the list queries
    bool textIsPrefix = false;  // `text` or `richText` holds only the first part of the stored text

    // A new clip: a random id, created and last pasted now (lastPasteAt read
    // just after createdAt), pasteCount 0, renderRevision 0, hiddenInHistory as
    // given. Every other field is absent; the creator fills what its kind carries.
    static ClipRecord create(ClipRecordType type, bool hiddenInHistory = false);

    qint64 renderRevisionValue() const { return renderRevision.value_or(0); }
    bool isHiddenInHistory() const { return hiddenInHistory.value_or(false); }

    // The id as the upper-case text used in keys, file names and payloads.
    QString idText() const;
};

// Extended grapheme clusters of a text (a flag or an accented letter counts as one).
qint64 userPerceivedCharacterCount(const QString& text);
// The same, given up (nullopt) soon after the stop flag is set: a long text is
// counted in pieces and the flag is read between them.
std::optional<qint64> userPerceivedCharacterCount(QStringView text, const std::atomic<bool>* stop);
