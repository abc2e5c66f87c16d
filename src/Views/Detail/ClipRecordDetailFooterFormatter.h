#pragma once

#include "Models/ClipRecord.h"
#include "Utils/Video/VideoFileMetadata.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The information rows of the detail popover's footer: one row per line, each
// a list of items. Pure: computed afresh from the record at every call.
namespace ClipRecordDetailFooterFormatter {
using Row = QStringList;
using Rows = QList<QStringList>;

// Characters (user-perceived), words and lines of a text, its line breaks
// normalised. Counting many megabytes takes a while: it may run on any thread
// and gives up (nothing) once `stop` is set.
struct TextCounts {
    qint64 characters = 0;
    qint64 words = 0;
    qint64 lines = 0;
    bool operator==(const TextCounts&) const = default;
};
std::optional<TextCounts> textCounts(const QString& text, const std::atomic<bool>* stop = nullptr);
// Characters, words and lines of a text.
Row textInfo(const QString& text);
Row textInfo(const TextCounts& counts);
// [format, resolution], plus [path] when the image keeps a file of its own.
Rows imageInfo(const ClipRecord& record);
// One file: [path, size]; any other count: [count, total size].
Row filesInfo(const QList<FileRecord>& files);
// [format, duration, dimensions, frame rate, codec, size] and [path].
Rows videoInfo(const ClipRecord& record, const std::optional<VideoFileMetadata>& metadata);
// [notation name, colour text].
Row colorInfo(const ClipRecord& record);
// The image's format in upper case ("PNG"), from the record or its path.
std::optional<QString> imageFormat(const ClipRecord& record);

// `keyBase` + ".one" for 1, + ".other" otherwise, with the count written in the
// system locale's digit grouping ("1,234"; "1.234" in German).
QString countText(const QString& keyBase, qint64 count);
// A table text whose integer placeholder takes `count` in locale digit grouping.
QString localizedCountFormat(const QString& pattern, qint64 count);

// The upper-cased extension of a stored path's name as it is shown; empty
// when it has none.
QString upperExtension(const QString& path);
}  // namespace ClipRecordDetailFooterFormatter
