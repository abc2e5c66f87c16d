#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordSource.h"
#include "Models/ColorFormat.h"
#include "Models/RichTextFormat.h"
#include "Models/ImageInput.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class LinkMediaEnrichment;

// The clips that captures make, before the clip store inserts them: what kind
// a captured text is, and the image and files clips with what they keep
// beside the store.
namespace ClipRecordCaptures {

// A clip of `type` with the source application and the text (and its count).
ClipRecord newRecord(ClipRecordType type, const ClipRecordSource& source, const QString& text, bool hidden);

// A web address: the text starts with the scheme "http" or "https" exactly as
// written (case-sensitive, nothing before it) and parses as a URL.
std::optional<QUrl> webAddress(const QString& text);

// A colour clip of `text`, stored as `color`.
ClipRecord colorRecord(const ClipRecordSource& source, const QString& text, const QString& color,
                       std::optional<ColorFormat> colorFormat);

// What a captured text becomes, tried in this order: a colour notation, a web
// address, rich text with its format (an empty rich text counts), else plain
// text. A colour or a link keeps no rich text; `link` is the address a link
// clip is enriched from.
struct CapturedText {
    ClipRecord record;
    std::optional<QUrl> link;
};
CapturedText capturedText(const ClipRecordSource& source, const QString& text, const std::optional<QString>& richText,
                          std::optional<RichTextFormat> richTextFormat);

// An image clip ready to be inserted, and whether its card thumbnail is
// still to be made.
struct PreparedImage {
    ClipRecord record;
    bool thumbnailLater = false;
};

// An image clip with its stored size and format and its card thumbnail. An
// image too large to decode quickly (ThumbnailDataFactory::isQuickToDecode)
// comes without the thumbnail, to be made by imageThumbnail() once the clip is
// kept. Bytes are written as a managed file named by the clip's id (a failed
// write is told to the user); a file path is referred to where it lies, and
// only a regular file is read. None, logged, when no image can be decoded or
// the file cannot be written. Reads copied files: never on the store's worker.
std::optional<PreparedImage> image(const ClipRecordSource& source, const ImageInput& imageInput);

// The card thumbnail of the image file of a clip, decoded scaled down. None,
// logged, when it cannot be decoded or the process is ending.
std::optional<QByteArray> imageThumbnail(const QString& path);

// A video clip (one regular file that `media` makes covers of) or a files
// clip, one entry per URL in order, each of size 0 until it is measured. An
// entry that is neither a regular file nor a folder (a named pipe, a socket, a
// device) is kept as it is and never opened. Looks at the copied paths: never
// on the store's worker.
ClipRecord files(const ClipRecordSource& source, const QList<QUrl>& urls, const LinkMediaEnrichment* media);

}  // namespace ClipRecordCaptures
