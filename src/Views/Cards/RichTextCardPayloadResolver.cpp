/*
 * Turns a clip's rich text into what a card shows and remembers the result. payload() looks up a
 * key made from the record and falls back to resolvePayload(), which parses, adjusts fonts, cuts
 * to the line limit, resolves the background style and applies the adaptive text colour, in that
 * order. The cache is one static object shared by all callers, and absent results are stored in it
 * too.
 */
#include "Views/Cards/RichTextCardPayloadResolver.h"

#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"
#include "Utils/RichText/ClipRecordRichTextDefaultForegroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextFontResolver.h"
#include "Utils/LruMemoryCache.h"
#include "Utils/MonospacedApps.h"
#include "Views/Cards/CardImageCacheKey.h"

#include <QTextBoundaryFinder>

namespace RichTextCardPayloadResolver {

namespace {

// Counted in graphemes, not UTF-16 units, so a cut does not split an emoji or a combined letter.
constexpr int keyCharacters = 96;

using Entry = std::optional<RichTextCardPayload>;

LruMemoryCache<QString, Entry>& cache() {
    static LruMemoryCache<QString, Entry> instance(400, 0);
    return instance;
}

// Grapheme boundaries of a text.
QList<qsizetype> graphemeBoundaries(const QString& text) {
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    boundaries.append(0);
    // The finder returns -1 once no boundary is left, which ends the loop.
    while (finder.toNextBoundary() > 0) {
        boundaries.append(finder.position());
    }
    // Makes the text's end the last entry, so that the list has one entry more than there are
    // graphemes.
    if (boundaries.last() != text.size()) {
        boundaries.append(text.size());
    }
    return boundaries;
}

}  // namespace

std::optional<QString> cacheKey(const ClipRecord& record) {
    if (!record.richText || !record.richTextFormat) {
        return std::nullopt;
    }
    const QString& text = *record.richText;
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    // An empty text has the single boundary 0, so count and taken are 0 and both slices below are
    // empty.
    const int count = text.isEmpty() ? 0 : int(boundaries.size() - 1);
    const int taken = std::min(keyCharacters, count);
    const QString first = text.left(boundaries[taken]);
    // With 200 characters, taken is 96: the first slice ends at boundary 96 and the last starts at
    // boundary 104. With 50, both slices are the whole text.
    const QString last = text.mid(boundaries[count - taken]);
    return QStringList{CardImageCacheKey::idText(record.id), rawValue(*record.richTextFormat),
                       record.sourceAppId.value_or(QString()), QString::number(count),
                       QString::number(taken) + u':' + first, QString::number(taken) + u':' + last}
        .join(u'|');
}

int endIndex(int lineCount, const QString& text) {
    int line = 1;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        if (line == lineCount) {
            return int(i);
        }
        ++line;
        // Skips the second half of a CR LF pair, which would otherwise count as another line.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            ++i;
        }
    }
    return int(size);
}

// A luminance of 0.2 gives dark for a readability fallback but light for the document's own
// background; 0.8 gives light for a fallback and none for the document's own.
std::optional<ColorScheme> internalColorScheme(const ClipRecordRichTextResolvedStyle& style) {
    if (!style.backgroundColor) {
        return std::nullopt;
    }
    const auto converted = ClipRecordRichTextColorMetrics::convertedColor(*style.backgroundColor);
    if (!converted) {
        return style.isReadabilityFallback ? std::optional<ColorScheme>(ColorScheme::light) : std::nullopt;
    }
    const double luminance = ClipRecordRichTextColorMetrics::relativeLuminance(*converted);
    if (style.isReadabilityFallback) {
        return luminance < 0.5 ? ColorScheme::dark : ColorScheme::light;
    }
    // A dark page of the document's own keeps the light scheme's chrome.
    return luminance < 0.5 ? std::optional<ColorScheme>(ColorScheme::light) : std::nullopt;
}

std::optional<RichTextCardPayload> resolvePayload(const ClipRecord& record) {
    if (!record.richText || !record.richTextFormat) {
        return std::nullopt;
    }
    const QString& richText = *record.richText;
    const RichTextFormat format = *record.richTextFormat;
    auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(richText, format);
    if (!parsed) {
        return std::nullopt;
    }
    const bool monospaced = MonospacedApps::contains(record.sourceAppId);
    RichTextAttributedString text = ClipRecordRichTextFontResolver::fallbackFontAttributedString(
        parsed->attributedString, richText, format, monospaced);
    // The cut comes before the style is resolved, so the style is worked out from the lines the
    // card shows.
    const int end = endIndex(lineLimit, text.text());
    if (end < text.length()) {
        text = text.substring(0, end);
    }
    const ClipRecordRichTextResolvedStyle style =
        ClipRecordRichTextBackgroundResolver::resolvedStyle(text, richText, format, parsed->documentAttributes);
    RichTextAttributedString shown =
        style.usesAdaptiveDefaultForegroundColor && !text.isEmpty()
            ? ClipRecordRichTextDefaultForegroundResolver::attributedString(text, true)
            : text;
    return RichTextCardPayload{std::move(shown), style.backgroundColor, internalColorScheme(style),
                               style.usesAdaptiveDefaultForegroundColor};
}

std::optional<RichTextCardPayload> payload(const ClipRecord& record) {
    const auto key = cacheKey(record);
    if (!key) {
        // No key means no rich text or no format, which resolvePayload() also answers with
        // nothing.
        return resolvePayload(record);
    }
    if (auto entry = cache().object(*key)) {
        return *entry;
    }
    auto result = resolvePayload(record);
    // Stored even when absent, so that a text the reader rejects takes an entry like any other.
    cache().insert(*key, result, 1);
    return result;
}

qsizetype cachedEntryCount() {
    return cache().count();
}

}  // namespace RichTextCardPayloadResolver
