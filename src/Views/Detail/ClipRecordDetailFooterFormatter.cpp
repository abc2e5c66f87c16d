/*
 * Turns a clip's stored facts into the short strings of the detail footer. The builders return
 * plain rows and keep no state between calls; localised words come from the shared string table.
 * For text, counting is split from wording: textCounts does the slow work and can be stopped from
 * another thread, and textInfo then puts the finished counts into words. The image, file, video
 * and colour builders each choose between several sources for an item and end in a general word
 * when none has an answer.
 */
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"

#include "Utils/Color/ColorUtils.h"
#include "Utils/Text/DataSizeUtils.h"
#include "Utils/FileUtils.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Video/VideoDurationFormatter.h"
#include "Views/Detail/ClipRecordDetailImageSource.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace ClipRecordDetailFooterFormatter {

namespace {

QString tr(const char* key) { return L10n::shared().text(QString::fromLatin1(key)); }

// Relaxed order is enough because the flag carries no other data with it. A null pointer means the
// count runs to its end.
bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// Words and lines are counted in pieces of this size, so a stop is seen soon.
constexpr qsizetype kPiece = 1 << 20;

// The Unicode White_Space property (QChar::isSpace is close but misses none of
// these and adds nothing else that matters for counting words).
bool isWhiteSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Words and lines in one pass. A carriage return and line feed end one line,
// as a lone carriage return does.
std::optional<std::pair<qint64, qint64>> wordsAndLines(QStringView text, const std::atomic<bool>* stop) {
    // A word is counted at its first character: inWord is false at the start and after white
    // space, and the next other character adds one. "a  b " gives 2, as repeated and trailing
    // spaces add nothing.
    qint64 words = 0;
    qint64 breaks = 0;
    bool inWord = false;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype checked = 0;
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = data[i];
        // A surrogate pair is read as one code point and the index moves past its second half. An
        // unpaired half keeps its own value and counts as part of a word.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
            c = QChar::surrogateToUcs4(data[i], data[i + 1]);
            ++i;
        }
        // Of a carriage return and line feed only the line feed counts, so "a\r\nb" has one break.
        // The bounds check comes first, so a return at the very end counts as a break without
        // reading past the text.
        if (c == u'\n' || (c == u'\r' && !(i + 1 < size && data[i + 1] == u'\n'))) {
            ++breaks;
        }
        if (isWhiteSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
        // Reading the flag once in 1,048,576 steps keeps the atomic load out of the common path.
        if (++checked == kPiece) {
            checked = 0;
            if (stopped(stop)) {
                return std::nullopt;
            }
        }
    }
    // Lines are breaks plus one, so "a\n" gives 2, the last one empty; an empty text has no lines
    // at all.
    return std::pair{words, text.isEmpty() ? qint64(0) : breaks + 1};
}

QString resolution(std::optional<qint64> width, std::optional<qint64> height) {
    // Both sides must be present and at least 1; a half-known size is shown as unknown and not as
    // one number.
    if (width && height && *width >= 1 && *height >= 1) {
        return QString::number(*width) + QLatin1Char('x') + QString::number(*height);
    }
    return tr("card.detail.unknown");
}

QString colorDisplayValue(const ClipRecord& record) {
    // The clip's own text wins over the stored colour, so the colour is shown as it was written
    // there. Text of white space alone counts as none.
    const QString text = record.text.value_or(QString()).trimmed();
    if (!text.isEmpty()) {
        return text;
    }
    return record.color.value_or(QString()).trimmed();
}

}  // namespace

// Only what follows the last dot counts: "a.tar.gz" gives "GZ".
QString upperExtension(const QString& path) {
    // The extension of the name as it is shown, not of the characters that
    // carry its bytes.
    return QFileInfo(FileUtils::filename(FileUtils::storedFileURL(path))).suffix().toLower().toUpper();
}

QString localizedCountFormat(const QString& pattern, qint64 count) {
    // Integer placeholders (%d, %lld, %1$d, ...) become object placeholders
    // filled with the grouped number.
    static const QRegularExpression integerPlaceholder(QStringLiteral("%(\\d{1,3}\\$)?l{0,2}[diu]"));
    QString objectPattern = pattern;
    // The captured position is kept, so "%1$lld" becomes "%1$@" and "%d" becomes "%@". The number
    // goes in as a string because an integer placeholder could not carry the grouping marks.
    objectPattern.replace(integerPlaceholder, QStringLiteral("%\\1@"));
    return L10n::format(objectPattern, {QLocale().toString(count)});
}

QString countText(const QString& keyBase, qint64 count) {
    const QString key = keyBase + (count == 1 ? QStringLiteral(".one") : QStringLiteral(".other"));
    return localizedCountFormat(L10n::shared().text(key), count);
}

std::optional<TextCounts> textCounts(const QString& text, const std::atomic<bool>* stop) {
    // A carriage return and line feed are one character, as the line feed
    // they become is: the text is counted as it is, without a normalised copy.
    const std::optional<qint64> characters = userPerceivedCharacterCount(text, stop);
    // Without a character count the second pass is not begun, so a partly finished result is never
    // returned.
    if (!characters) {
        return std::nullopt;
    }
    const auto rest = wordsAndLines(text, stop);
    if (!rest) {
        return std::nullopt;
    }
    return TextCounts{*characters, rest->first, rest->second};
}

Row textInfo(const TextCounts& counts) {
    return {countText(QStringLiteral("card.detail.character_count"), counts.characters),
            countText(QStringLiteral("card.detail.word_count"), counts.words),
            countText(QStringLiteral("card.detail.line_count"), counts.lines)};
}

// Dereferenced without a check: with no stop flag wordsAndLines cannot give up, and the character
// count is relied on to answer as well. A caller that passes a flag must use textCounts and test
// the result.
Row textInfo(const QString& text) { return textInfo(*textCounts(text)); }

std::optional<QString> imageFormat(const ClipRecord& record) {
    // The recorded format wins, and the path's extension is read only without one. When neither is
    // known the result is empty, and imageInfo puts the general word for an image in its place.
    if (record.imageFormat) {
        return rawValue(*record.imageFormat).toUpper();
    }
    if (record.imageFilePath) {
        const QString extension = upperExtension(*record.imageFilePath);
        if (!extension.isEmpty()) {
            return extension;
        }
    }
    return std::nullopt;
}

Rows imageInfo(const ClipRecord& record) {
    const QString format = imageFormat(record).value_or(tr("card.title_image"));
    const QString size = resolution(record.imageWidth, record.imageHeight);
    // The second row appears only when the image source names an original file.
    if (const auto reference = ClipRecordDetailImageSource::originalFileReference(record)) {
        return {{format, size}, {FileUtils::shownText(reference->path)}};
    }
    return {{format, size}};
}

Row filesInfo(const QList<FileRecord>& files) {
    // A single file shows its size as stored, while the total below takes a negative size as 0:
    // 500, -1 and 300 add up to 800. An empty list also goes on to the total and gives a count of
    // 0.
    if (files.size() == 1) {
        return {FileUtils::shownText(files.first().path), DataSizeUtils::formatBytesToReadableSize(files.first().size)};
    }
    qint64 total = 0;
    for (const FileRecord& file : files) {
        total += std::max<qint64>(0, file.size);
    }
    return {countText(QStringLiteral("card.detail.file_count"), files.size()),
            DataSizeUtils::formatBytesToReadableSize(total)};
}

Rows videoInfo(const ClipRecord& record, const std::optional<VideoFileMetadata>& metadata) {
    if (!record.files || record.files->isEmpty()) {
        return {{tr("card.no_files")}};
    }
    // Only the first file is described, even when the record lists more; the empty list was
    // handled above, so first() is valid.
    const FileRecord& first = record.files->first();
    const QString extension = upperExtension(first.path);
    Row rowOne;
    // An empty format string counts as missing, so the extension gets its turn before the general
    // word.
    if (metadata && metadata->format && !metadata->format->isEmpty()) {
        rowOne << *metadata->format;
    } else if (!extension.isEmpty()) {
        rowOne << extension;
    } else {
        rowOne << tr("card.title_video");
    }
    // The duration keeps its place even without metadata; the formatter then receives an empty
    // optional and decides what to show.
    rowOne << VideoDurationFormatter::string(metadata ? metadata->duration : std::nullopt);
    if (metadata) {
        // Absent fields are left out and not written as blanks, so the row is shorter and the file
        // size still comes last.
        for (const auto& field : {metadata->dimensions, metadata->frameRate, metadata->codec}) {
            if (field) {
                rowOne << *field;
            }
        }
    }
    rowOne << DataSizeUtils::formatBytesToReadableSize(first.size);
    return {rowOne, {FileUtils::shownText(first.path)}};
}

Row colorInfo(const ClipRecord& record) {
    const QString display = colorDisplayValue(record);
    QString name;
    if (record.colorFormat) {
        // The record's own format comes first, then the notation detected in the shown text, then
        // that of the stored colour. The last step matters when the clip's text is not recognised
        // as a colour.
        name = displayName(*record.colorFormat);
    } else if (auto fromDisplay = ColorUtils::getColorFormat(display)) {
        name = *fromDisplay;
    } else if (auto fromStored = ColorUtils::getColorFormat(record.color.value_or(QString()))) {
        name = *fromStored;
    } else {
        name = tr("card.detail.format");
    }
    // With no text to show, the row holds the name alone and no empty second item.
    if (display.isEmpty()) {
        return {name};
    }
    return {name, display};
}

}  // namespace ClipRecordDetailFooterFormatter
