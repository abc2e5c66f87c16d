// The text conversions of a clip: case changes, identifier styles, trimming, Base64
// and percent-encoding.
#include "Services/ClipRecordActionResolver.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace ClipRecordActionResolver {

namespace {

// Carries one of three states: a success with output, a failure with a message, or, as
// textActionsUnconverted builds it, invalid with no error, meaning not converted yet.
struct TextActionResult {
    QString output;
    bool isValid = true;
    std::optional<QString> error;

    static TextActionResult success(QString output) { return {std::move(output), true, std::nullopt}; }
    static TextActionResult failure(const char *message) { return {QString(), false, QString::fromLatin1(message)}; }
};

const char *const noWords = "No words to convert";

// Length of the first user-perceived character of a non-empty text.
qsizetype firstCharacterLength(const QString &text)
{
    // Works on graphemes, not QChars, so a letter followed by a combining accent, or a surrogate
    // pair, is never cut in half. When no boundary is found the finder returns -1 and the whole
    // text counts as one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? next : text.size();
}

QString withFirstCharacterUpperCased(const QString &text)
{
    if (text.isEmpty())
        return text;
    const qsizetype length = firstCharacterLength(text);
    // The split is made before the case change because upper-casing can lengthen the text: "ß"
    // becomes "SS".
    return text.left(length).toUpper() + text.mid(length);
}

// Punctuation and the no-break space are not breaks, so "well-known" is one word and capitalizes
// to "Well-known".
bool isWordBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085) || c == QChar(0x000B)
           || c == QChar(0x000C);
}

// Every word's first character upper-cased and the rest lower-cased; words are
// delimited by spaces, tabs and line ends.
QString capitalizedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (isWordBreak(text[i])) {
            // Breaks are copied as they are, which keeps runs of spaces and the line structure
            // intact.
            result += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isWordBreak(text[end]))
            ++end;
        const QString word = text.mid(i, end - i);
        const qsizetype first = firstCharacterLength(word);
        result += word.left(first).toUpper() + word.mid(first).toLower();
        i = end;
    }
    return result;
}

TextActionResult sentenceCase(const QString &text)
{
    // Lower-cases the whole text, so only its very first character ends up capital: "HELLO. WORLD"
    // gives "Hello. world".
    const QString lowered = text.trimmed().toLower();
    if (lowered.isEmpty())
        return TextActionResult::failure("No text to convert");
    return TextActionResult::success(withFirstCharacterUpperCased(lowered));
}

// Splits identifiers as well as prose by inserting spaces at case changes and then collecting runs
// of letters and numbers. "parseHTTPResponse2Go" becomes "parse HTTP Response2 Go", hence four
// words. Punctuation and underscores only separate words and are lost.
QStringList caseWords(const QString &text)
{
    // Separates a run of capitals from the capitalized word after it: in "HTTPResponse" the last
    // capital goes with "esponse". Both case patterns are ASCII only, so accented capitals start
    // no new word.
    static const QRegularExpression capitalRun(QStringLiteral("([A-Z]+)([A-Z][a-z])"));
    static const QRegularExpression lowerThenCapital(QStringLiteral("([a-z0-9])([A-Z])"));
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // An unusable pattern ends as an empty list, which the callers report as having no words.
    if (!word.isValid())
        return {};
    QString spaced = text;
    spaced.replace(capitalRun, QStringLiteral("\\1 \\2"));
    spaced.replace(lowerThenCapital, QStringLiteral("\\1 \\2"));
    QStringList words;
    for (auto it = word.globalMatch(spaced); it.hasNext();)
        words << it.next().captured(0);
    return words;
}

QStringList normalizedCaseWords(const QString &text)
{
    QStringList words = caseWords(text);
    // Lower-casing has to follow the split, since caseWords finds boundaries by their capitals.
    for (QString &w : words)
        w = w.toLower();
    return words;
}

TextActionResult camelCase(const QString &text)
{
    const QStringList words = normalizedCaseWords(text);
    if (words.isEmpty())
        return TextActionResult::failure(noWords);
    // The first word stays lower-cased even if it was an acronym: "HTTP server-name" gives
    // "httpServerName".
    QString result = words.first();
    for (qsizetype i = 1; i < words.size(); ++i)
        result += withFirstCharacterUpperCased(words[i]);
    return TextActionResult::success(result);
}

TextActionResult pascalCase(const QString &text)
{
    const QStringList words = normalizedCaseWords(text);
    if (words.isEmpty())
        return TextActionResult::failure(noWords);
    QString result;
    for (const QString &w : words)
        result += withFirstCharacterUpperCased(w);
    return TextActionResult::success(result);
}

// Also serves kebab-case, with '-' as separator, and constantCase. "userID" gives "user_id".
TextActionResult snakeCase(const QString &text, QChar separator = QLatin1Char('_'))
{
    const QStringList words = normalizedCaseWords(text);
    if (words.isEmpty())
        return TextActionResult::failure(noWords);
    return TextActionResult::success(words.join(separator));
}

TextActionResult constantCase(const QString &text)
{
    TextActionResult result = snakeCase(text);
    // A failure passes through unchanged, so its message reaches the caller.
    if (result.isValid)
        result.output = result.output.toUpper();
    return result;
}

// Returns nothing for malformed UTF-8 instead of text with replacement characters in it.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold it back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and converts only when assigned to a QString. The type must stay spelled
    // out, because with auto the hasError() check would run before any decoding.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isBase64Alphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=';
}

TextActionResult base64Decode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return TextActionResult::failure("Invalid Base64 text");
    // Characters outside the alphabet (inner spaces, line breaks) are skipped; what
    // remains must be whole, padded groups of four with padding only at the end.
    QByteArray digits;
    digits.reserve(trimmed.size());
    for (QChar c : trimmed) {
        // The range check comes before the narrowing cast; without it U+0141 would shrink to 0x41
        // and pass as the digit 'A'.
        if (c.unicode() < 0x80 && isBase64Alphabet(char(c.unicode())))
            digits += char(c.unicode());
    }
    const qsizetype firstPad = digits.indexOf('=');
    // From the first '=' to the end there may be at most two characters, all of them '='. "TWE="
    // passes with one; "TQ==TWE=" fails because six characters follow from the first pad on.
    const bool padOnlyAtEnd = firstPad < 0 || (digits.size() - firstPad <= 2
                                               && digits.mid(firstPad).count('=') == digits.size() - firstPad);
    // A text with no Base64 digit at all decodes to nothing; it is not Base64.
    if (digits.isEmpty() || digits.size() % 4 != 0 || !padOnlyAtEnd)
        return TextActionResult::failure("Invalid Base64 text");
    // The abort option makes malformed input an error; by default Qt skips what it cannot decode.
    const auto decoded = QByteArray::fromBase64Encoding(digits, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return TextActionResult::failure("Invalid Base64 text");
    // Valid Base64 may hold binary data, which cannot be shown as text and gets its own message.
    const auto utf8 = strictUtf8(*decoded);
    if (!utf8)
        return TextActionResult::failure("Decoded Base64 is not UTF-8 text");
    return TextActionResult::success(*utf8);
}

// Escapes each UTF-8 byte outside the unreserved set, so "é" becomes "%C3%A9" and a space "%20".
// Since '/', '&' and ':' are escaped too, the result suits a single URL component rather than a
// whole address.
TextActionResult urlEncode(const QString &text)
{
    static const char *hex = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString result;
    // Worst case: every byte turns into three characters.
    result.reserve(bytes.size() * 3);
    for (char raw : bytes) {
        // Plain char may be signed, and a byte from 0x80 up would then give a negative index into
        // hex.
        const auto c = static_cast<unsigned char>(raw);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            result += QLatin1Char(char(c));
        } else {
            result += QLatin1Char('%');
            result += QLatin1Char(hex[c >> 4]);
            result += QLatin1Char(hex[c & 0xf]);
        }
    }
    return TextActionResult::success(result);
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes urlEncode and rejects the whole text on one bad escape. A '+' stays a '+', not a space.
TextActionResult urlDecode(const QString &text)
{
    const QByteArray source = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] != '%') {
            bytes += source[i];
            continue;
        }
        // An escape cut off by the end of the text, such as "%4", yields -1 here and fails below
        // instead of reading past the end.
        const int high = i + 1 < source.size() ? hexValue(char16_t(static_cast<unsigned char>(source[i + 1]))) : -1;
        const int low = i + 2 < source.size() ? hexValue(char16_t(static_cast<unsigned char>(source[i + 2]))) : -1;
        if (high < 0 || low < 0)
            return TextActionResult::failure("Invalid percent-encoded text");
        bytes += char(high * 16 + low);
        // Together with the loop's own step this passes the whole escape. Decoded bytes are not
        // scanned again, so "%2541" gives "%41".
        i += 2;
    }
    // UTF-8 is checked only once all bytes are gathered, because one character can span several
    // escapes.
    const auto utf8 = strictUtf8(bytes);
    if (!utf8)
        return TextActionResult::failure("Invalid percent-encoded text");
    return TextActionResult::success(*utf8);
}

ClipRecordAction textAction(const char *id, const char *title, QStringList keywords, TextActionResult result)
{
    // The values are given by position and must follow the field order of ClipRecordAction. The
    // type is text even when the source clip is rich text or a link.
    return ClipRecordAction{QString::fromLatin1(id),
                            QString::fromLatin1(title),
                            std::move(keywords),
                            std::move(result.output),
                            ClipRecordType::text,
                            std::nullopt,
                            result.isValid,
                            std::move(result.error)};
}

struct TextActionKind {
    const char *id;
    const char *title;
    QStringList keywords;
    // A plain function pointer, so the table can take only captureless lambdas and functions with
    // exactly this signature; snakeCase, with its second parameter, needs a wrapper.
    TextActionResult (*convert)(const QString &);
};

// The conversions in their fixed order.
const QList<TextActionKind> &textActionKinds()
{
    using R = TextActionResult;
    // Built once, on first use. Both list functions present actions in this order, and ids must be
    // unique because the lookup by id stops at the first match.
    static const QList<TextActionKind> kinds = {
        {"text.uppercase", "Convert to UPPERCASE", {"uppercase", "upper", "case", "text"},
         [](const QString &t) { return R::success(t.toUpper()); }},
        {"text.lowercase", "Convert to lowercase", {"lowercase", "lower", "case", "text"},
         [](const QString &t) { return R::success(t.toLower()); }},
        {"text.capitalized", "Capitalize Words", {"capitalize", "title", "case", "text"},
         [](const QString &t) { return R::success(capitalizedWords(t)); }},
        {"text.sentence_case", "Sentence case", {"sentence", "case", "text"}, sentenceCase},
        {"text.camel_case", "camelCase", {"camel", "case", "text", "identifier"}, camelCase},
        {"text.pascal_case", "PascalCase", {"pascal", "case", "text", "identifier"}, pascalCase},
        {"text.snake_case", "snake_case", {"snake", "case", "text", "identifier"},
         [](const QString &t) { return snakeCase(t); }},
        {"text.kebab_case", "kebab-case", {"kebab", "case", "text", "identifier"},
         [](const QString &t) { return snakeCase(t, QLatin1Char('-')); }},
        {"text.constant_case", "CONSTANT_CASE", {"constant", "case", "text", "identifier"}, constantCase},
        {"text.trim", "Trim Whitespace", {"trim", "strip", "whitespace", "text"},
         [](const QString &t) { return R::success(t.trimmed()); }},
        {"text.base64_encode", "Base64 Encode", {"base64", "encode", "text"},
         [](const QString &t) { return R::success(QString::fromLatin1(t.toUtf8().toBase64())); }},
        {"text.base64_decode", "Base64 Decode", {"base64", "decode", "text"}, base64Decode},
        {"text.url_encode", "URL Encode", {"url", "percent", "encode", "text"}, urlEncode},
        {"text.url_decode", "URL Decode", {"url", "percent", "decode", "text"}, urlDecode},
    };
    return kinds;
}

// Callers dereference the text only after this returns true. Text of nothing but whitespace
// passes, so each conversion has to cope with it.
bool hasTextActions(ClipRecordType type, const std::optional<QString> &text)
{
    return (type == ClipRecordType::text || type == ClipRecordType::richText || type == ClipRecordType::link)
           && text && !text->isEmpty();
}

} // namespace

// Runs every conversion on the full text. Those that fail stay in the list, marked invalid and
// carrying their error.
QList<ClipRecordAction> textActions(ClipRecordType type, const std::optional<QString> &text)
{
    if (!hasTextActions(type, text))
        return {};
    QList<ClipRecordAction> actions;
    for (const TextActionKind &kind : textActionKinds())
        actions.append(textAction(kind.id, kind.title, kind.keywords, kind.convert(*text)));
    return actions;
}

// Gives the same actions in the same order as textActions without converting anything, so the cost
// does not grow with the text. The output of a single action can then be had from textAction by
// its id.
QList<ClipRecordAction> textActionsUnconverted(ClipRecordType type, const std::optional<QString> &text)
{
    if (!hasTextActions(type, text))
        return {};
    QList<ClipRecordAction> actions;
    for (const TextActionKind &kind : textActionKinds())
        actions.append(textAction(kind.id, kind.title, kind.keywords, TextActionResult{QString(), false, std::nullopt}));
    return actions;
}

// Converts for the matching id alone. An unknown id gives nullopt, whereas a failed conversion
// still gives an action, with isValid false.
std::optional<ClipRecordAction> textAction(const QString &id, ClipRecordType type, const std::optional<QString> &text)
{
    if (!hasTextActions(type, text))
        return std::nullopt;
    for (const TextActionKind &kind : textActionKinds()) {
        if (id == QLatin1String(kind.id))
            return textAction(kind.id, kind.title, kind.keywords, kind.convert(*text));
    }
    return std::nullopt;
}

bool hasActions(const ClipRecord &clip)
{
    // Answers for text without running a conversion; colorActions is consulted only when the clip
    // has no text actions.
    return hasTextActions(clip.type, clip.text) || !colorActions(clip).isEmpty();
}

} // namespace ClipRecordActionResolver
