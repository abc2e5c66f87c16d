/*
 * Replaces fonts that a rich text reader filled in by itself with the system font, and keeps those
 * the source asked for. Each run is checked for a family, then for one of the default faces of its
 * format; only for such a face is the source searched, by regular expressions, for declared
 * families. Names from the source and from the run go through the same normalisation, so they can
 * be compared as sets of lower-case strings.
 */
#include "Utils/RichText/ClipRecordRichTextFontResolver.h"

#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>

namespace ClipRecordRichTextFontResolver {

namespace {

// Skips the control words after the font number and captures the name up to the semicolon:
// {\f0\fswiss\fcharset0 Helvetica;} gives Helvetica.
const QString rtfFontTablePattern = QStringLiteral(R"(\{\\f\d+(?:\\[A-Za-z]+-?\d*\s?)*\s*([^\\{};]+);)");
// The value ends at a semicolon, brace or angle bracket but not at a quote, so the quote that
// closes a style attribute can be captured too; normalizedFamilyName strips it.
const QString fontFamilyPattern = QStringLiteral(R"(font-family\s*:\s*([^;{}>]+))");
const QString fontFacePattern = QStringLiteral(R"(<font\b[^>]*\bface\s*=\s*["']?([^"'>;]+))");
const QString fontShorthandPattern = QStringLiteral(R"(\bfont\s*:\s*([^;{}>]+))");
// In the shorthand the families follow the size and an optional line height, so the size is the
// anchor: "italic 12px/1.5 Arial, serif" gives "Arial, serif".
const QString shorthandFamilyPattern = QStringLiteral(
    R"((?i)(?:^|\s)(?:xx-small|x-small|small|medium|large|x-large|xx-large|larger|smaller|\d+(?:\.\d+)?(?:px|pt|pc|em|rem|ex|ch|vh|vw|vmin|vmax|%))(?:\s*/\s*[\d.]+(?:px|pt|pc|em|rem|ex|ch|vh|vw|vmin|vmax|%)?)?\s+(.+)$)");

// Compiles each pattern once per thread. The reference points into the hash, and a later call with
// a new pattern may move the entry, so finish with it before calling again.
const QRegularExpression& compiled(const QString& pattern) {
    thread_local QHash<QString, QRegularExpression> cache;
    auto found = cache.find(pattern);
    if (found == cache.end()) {
        found = cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }
    return found.value();
}

bool nameHasTrait(const QString& name, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The face name counts as well as the weight, since a reader may put the style only there:
// "Helvetica-BoldOblique" is both bold and italic by its name.
bool isBold(const QTextCharFormat& format) {
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold) {
        return true;
    }
    const QStringList families = format.fontFamilies().toStringList();
    return !families.isEmpty() && nameHasTrait(families.first(), {"bold", "black", "heavy"});
}

bool isItalic(const QTextCharFormat& format) {
    if (format.fontItalic()) {
        return true;
    }
    const QStringList families = format.fontFamilies().toStringList();
    return !families.isEmpty() && nameHasTrait(families.first(), {"italic", "oblique"});
}

}  // namespace

QStringList capturedGroups(const QString& pattern, const QString& text) {
    const QRegularExpression& expression = compiled(pattern);
    QStringList result;
    if (!expression.isValid()) {
        return result;
    }
    auto matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Only group 1 is returned, so a pattern must put the wanted text there; a match that
        // leaves the group unset adds nothing.
        if (match.lastCapturedIndex() >= 1 && match.capturedStart(1) >= 0) {
            result.append(match.captured(1));
        }
    }
    return result;
}

QString normalizedFamilyName(const QString& name) {
    QString result = name;
    // This goes before the quotes are stripped, because they are only looked for at the ends:
    // "Arial" !important must first become "Arial" to end as arial.
    result.remove(QStringLiteral("!important"), Qt::CaseInsensitive);
    result = result.trimmed();
    while (!result.isEmpty() && (result.front() == u'"' || result.front() == u'\'')) {
        result.remove(0, 1);
    }
    // Loops because quotes can be nested, as in 'Arial'" where the attribute's closing quote
    // follows the name's own.
    while (!result.isEmpty() && (result.back() == u'"' || result.back() == u'\'')) {
        result.chop(1);
    }
    // A quote that closed an attribute may leave blanks inside it.
    return result.trimmed().toLower();
}

QSet<QString> cssFontFamilies(const QString& value) {
    QSet<QString> result;
    for (const QString& piece : value.split(u',', Qt::SkipEmptyParts)) {
        const QString name = normalizedFamilyName(piece);
        if (!name.isEmpty()) {
            result.insert(name);
        }
    }
    return result;
}

// A value without a size, such as "inherit", does not match and yields no families.
QSet<QString> cssFontShorthandFamilies(const QString& value) {
    const QStringList captures = capturedGroups(shorthandFamilyPattern, value);
    return captures.isEmpty() ? QSet<QString>() : cssFontFamilies(captures.first());
}

QSet<QString> htmlDeclaredFontFamilies(const QString& html) {
    QSet<QString> result;
    for (const QString& value : capturedGroups(fontFamilyPattern, html)) {
        result.unite(cssFontFamilies(value));
    }
    for (const QString& value : capturedGroups(fontFacePattern, html)) {
        result.unite(cssFontFamilies(value));
    }
    for (const QString& value : capturedGroups(fontShorthandPattern, html)) {
        result.unite(cssFontShorthandFamilies(value));
    }
    return result;
}

QSet<QString> rtfDeclaredFontFamilies(const QString& rtf) {
    QSet<QString> result;
    for (const QString& value : capturedGroups(rtfFontTablePattern, rtf)) {
        const QString name = normalizedFamilyName(value);
        if (!name.isEmpty()) {
            result.insert(name);
        }
    }
    return result;
}

QSet<QString> fontFamilyCandidates(const QTextCharFormat& font) {
    // The family, the font's own name and its display name. A reader may hand
    // us a face name such as "Helvetica-BoldOblique": its family is the part
    // before the hyphen, its display name the name with blanks.
    QSet<QString> result;
    for (const QString& name : font.fontFamilies().toStringList()) {
        // A hyphen at the very start does not split the name, which would leave an empty family;
        // "-apple-system" stays whole.
        const qsizetype hyphen = name.indexOf(u'-');
        const QStringList names = {hyphen > 0 ? name.left(hyphen) : name, name,
                                   QString(name).replace(u'-', u' ')};
        for (const QString& candidate : names) {
            const QString normalized = normalizedFamilyName(candidate);
            if (!normalized.isEmpty()) {
                result.insert(normalized);
            }
        }
    }
    return result;
}

bool declaredFontFamiliesContain(const QTextCharFormat& font, const QSet<QString>& declared) {
    if (declared.isEmpty()) {
        return false;
    }
    const QSet<QString> candidates = fontFamilyCandidates(font);
    if (candidates.intersects(declared)) {
        return true;
    }
    for (const QString& d : declared) {
        // Partial matches work both ways, so a declared "times new roman" covers the candidate
        // "times". Names under four characters are left out, as they would turn up inside
        // unrelated names.
        if (d.size() < 4) continue;
        for (const QString& c : candidates) {
            if (c.size() >= 4 && (d.contains(c) || c.contains(d))) {
                return true;
            }
        }
    }
    return false;
}

// Both families are looked up at the first call and kept for the life of the process, so a later
// change of system font is not seen.
QString systemFontFamily(bool monospaced) {
    static const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    static const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return monospaced ? fixed : general;
}

// Sets every font property it handles, also to false or normal, so nothing of the old family,
// pitch, size, weight or slant stays behind. Other properties, such as the colour, are untouched.
void applySystemFont(QTextCharFormat& format, double size, bool semibold, bool italic, bool monospaced) {
    format.setFontFamilies(QStringList{systemFontFamily(monospaced)});
    format.setFontFixedPitch(monospaced);
    format.setFontPointSize(size);
    format.setFontWeight(semibold ? QFont::DemiBold : QFont::Normal);
    format.setFontItalic(italic);
}

RichTextAttributedString fallbackFontAttributedString(const RichTextAttributedString& string,
                                                      const std::optional<QString>& richText,
                                                      std::optional<RichTextFormat> format,
                                                      bool isMonospaced) {
    RichTextAttributedString copy = string;
    std::optional<QSet<QString>> declared;  // worked out at the first candidate run
    auto declaredFamilies = [&]() -> const QSet<QString>& {
        if (!declared) {
            const QString source = richText.value_or(QString());
            if (format == RichTextFormat::rtf) {
                declared = rtfDeclaredFontFamilies(source);
            } else if (format == RichTextFormat::html) {
                declared = htmlDeclaredFontFamilies(source);
            } else {
                // With nothing declared, declaredFontFamiliesContain returns false and a candidate
                // run is replaced.
                declared = QSet<QString>();
            }
        }
        return *declared;
    };

    copy.modifyRuns([&](RichTextRun& run) {
        QTextCharFormat& font = run.format;
        // Comes before the format check, so a run without a family gets the default font even when
        // the format is unknown.
        if (!font.hasProperty(QTextFormat::FontFamilies) || font.fontFamilies().toStringList().isEmpty()) {
            applySystemFont(font, defaultFontSize, false, false, isMonospaced);
            return;
        }
        if (!format) {
            return;
        }
        // The face must match a whole candidate name: "Helvetica-Bold" counts through its part
        // before the hyphen, "Helvetica Neue" does not.
        const QSet<QString> candidates = fontFamilyCandidates(font);
        const bool candidate = *format == RichTextFormat::rtf
                                   ? candidates.contains(QStringLiteral("helvetica"))
                                   : (candidates.contains(QStringLiteral("times")) ||
                                      candidates.contains(QStringLiteral("courier")));
        // The cheap face test comes first, so the source is not searched when no run uses a
        // default face.
        if (!candidate || declaredFontFamiliesContain(font, declaredFamilies())) {
            return;
        }
        const double size = font.hasProperty(QTextFormat::FontPointSize) ? font.fontPointSize() : 0;
        // Weight and slant must be read before applySystemFont overwrites the family and weight
        // they are judged by.
        const bool bold = isBold(font);
        const bool italic = isItalic(font);
        // A missing size counts as 0 and becomes 11, as does 9, while 12 is kept. Any bold weight
        // ends up as DemiBold.
        applySystemFont(font, size > minimumReplacedFontSize ? size : minimumReplacedFontSize, bold, italic,
                        isMonospaced);
    });
    return copy;
}

}  // namespace ClipRecordRichTextFontResolver
