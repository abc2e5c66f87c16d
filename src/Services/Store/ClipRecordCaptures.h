#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordSource.h"
#include "Models/ColorFormat.h"
#include "Models/RichTextFormat.h"
#include "Services/Capture/ImageInput.h"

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

// An image clip with its card thumbnail, stored size and format. Bytes are
// written as a managed file named by the clip's id (a failed write is told to
// the user); a file path is referred to where it lies. None, logged, when no
// image can be decoded or the file cannot be written.
std::optional<ClipRecord> image(const ClipRecordSource& source, const ImageInput& imageInput);

// A video clip (one file that `media` makes covers of) or a files clip, one
// entry per URL in order, each of size 0 until it is measured.
ClipRecord files(const ClipRecordSource& source, const QList<QUrl>& urls, const LinkMediaEnrichment* media);

}  // namespace ClipRecordCaptures
