/*
 * Chooses a background colour for a rich text and says whether the footer's colour scheme is
 * affected by it. resolvedStyle() first looks for a background the text declares itself, in the
 * HTML markup, the document attributes or the attributed runs, and then asks the readability
 * resolver for one based on the text colours. A declared colour counts only if it converts and is
 * more than 1% opaque. Run and element backgrounds must also cover 80% of the meaningful
 * characters, which are added up per colorKey().
 */
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"

#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"
#include "Utils/RichText/ClipRecordRichTextReadabilityResolver.h"
#include "Utils/RichText/ClipRecordRichTextTextColorResolver.h"
#include "Utils/Color/ColorUtils.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace ClipRecordRichTextBackgroundResolver {

using namespace ClipRecordRichTextColorMetrics;

namespace {

constexpr double coverageShare = 0.8;

// Rounds up so that the share is never below 80%: 7 characters give ceil(5.6) = 6.
int threshold(int total) {
    return int(std::ceil(total * coverageShare));
}

bool isVisibleBackground(const QColor& color) {
    const auto converted = convertedColor(color);
    return converted && converted->alphaF() > 0.01;
}

// Tags whose background is treated as a highlight on text and not as a surface.
// dominantElementBackground() takes this as the default, which an inline display value can
// override.
const QSet<QString>& inlineHTMLBackgroundTagNames() {
    static const QSet<QString> names = {
        QStringLiteral("a"),    QStringLiteral("abbr"),  QStringLiteral("b"),      QStringLiteral("bdi"),
        QStringLiteral("bdo"),  QStringLiteral("cite"),  QStringLiteral("code"),   QStringLiteral("data"),
        QStringLiteral("dfn"),  QStringLiteral("em"),    QStringLiteral("font"),   QStringLiteral("i"),
        QStringLiteral("kbd"),  QStringLiteral("mark"),  QStringLiteral("q"),      QStringLiteral("rp"),
        QStringLiteral("rt"),   QStringLiteral("ruby"),  QStringLiteral("s"),      QStringLiteral("samp"),
        QStringLiteral("small"), QStringLiteral("span"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"),  QStringLiteral("time"),  QStringLiteral("u"),      QStringLiteral("var"),
        QStringLiteral("wbr")};
    return names;
}

// Running total for one background colour while runs or elements are walked; the length counts
// meaningful characters only.
struct Coverage {
    QColor color;
    int length = 0;
    bool affectsFooterColorScheme = false;
};

// The coverage with the largest count; the first one met wins a tie.
const Coverage* largest(const QList<QString>& order, const QHash<QString, Coverage>& coverages) {
    // QHash has no fixed iteration order, so the separate key list is what makes ties repeatable.
    // The returned pointer refers into `coverages` and holds only while that hash is left
    // unchanged.
    const Coverage* best = nullptr;
    for (const QString& key : order) {
        const auto found = coverages.constFind(key);
        if (found != coverages.cend() && (!best || found->length > best->length)) {
            best = &found.value();
        }
    }
    return best;
}

QString withoutImportant(const QString& text, Qt::CaseSensitivity sensitivity) {
    QString result = text;
    result.remove(QStringLiteral("!important"), sensitivity);
    return result;
}

// Builds a style from a colour derived by the readability resolver, setting the second field that
// styleOf() leaves false for declared backgrounds. The flag is true when resolvedStyle() found a
// text colour declared in the source and false when it comes from colorCoverageStep(). If the
// resolver offers no colour, the default style is returned.
ClipRecordRichTextResolvedStyle readabilityStep(const RichTextAttributedString& string, bool flag) {
    if (const auto color = ClipRecordRichTextReadabilityResolver::backgroundColor(string, flag)) {
        return ClipRecordRichTextResolvedStyle{*color, true, true, false};
    }
    return ClipRecordRichTextResolvedStyle{};
}

ClipRecordRichTextResolvedStyle colorCoverageStep(const RichTextAttributedString& string) {
    // Without any foreground colours there is nothing to derive a background from, so the result
    // has no colour and only its last field set.
    if (ClipRecordRichTextReadabilityResolver::foregroundColorCoverages(string).isEmpty()) {
        return ClipRecordRichTextResolvedStyle{std::nullopt, false, false, true};
    }
    return readabilityStep(string, false);
}

ClipRecordRichTextResolvedStyle styleOf(const ClipRecordRichTextResolvedBackground& background) {
    return ClipRecordRichTextResolvedStyle{background.color, false, background.affectsFooterColorScheme, false};
}

}  // namespace

ClipRecordRichTextResolvedStyle resolvedStyle(const RichTextAttributedString& string, const QString& richText,
                                              RichTextFormat format,
                                              const std::optional<RichTextDocumentAttributes>& documentAttributes) {
    if (format == RichTextFormat::html) {
        // The markup is asked before the attributed string because it can tell page and block
        // backgrounds from inline ones. A colour that is merely dominant in the runs cannot be
        // placed that way, hence the false for the footer below.
        if (const auto background = htmlBackground(richText)) {
            return styleOf(*background);
        }
        if (const auto background = attributedBackground(string, documentAttributes, false)) {
            return styleOf(*background);
        }
        if (ClipRecordRichTextTextColorResolver::htmlHasDeclaredTextColor(richText)) {
            return readabilityStep(string, true);
        }
        return colorCoverageStep(string);
    }
    // RTF has no markup step, and here a dominant run colour does affect the footer.
    if (const auto background = attributedBackground(string, documentAttributes, true)) {
        return styleOf(*background);
    }
    // In RTF \cf0 selects the default colour, so only \cf1 and up count as a declared text colour:
    // \cf12 matches and \cf0 does not.
    static const QRegularExpression colorReference(QStringLiteral(R"(\\cf[1-9]\d*)"));
    if (colorReference.match(richText).hasMatch()) {
        return readabilityStep(string, true);
    }
    return colorCoverageStep(string);
}

std::optional<ClipRecordRichTextResolvedBackground> attributedBackground(
    const RichTextAttributedString& string, const std::optional<RichTextDocumentAttributes>& documentAttributes,
    bool dominantBackgroundAffectsFooter) {
    // A visible document background wins without a coverage test and affects the footer in either
    // format; the last parameter matters only for the run colour below.
    if (documentAttributes && documentAttributes->backgroundColor &&
        isVisibleBackground(*documentAttributes->backgroundColor)) {
        return ClipRecordRichTextResolvedBackground{*documentAttributes->backgroundColor, false, true};
    }
    if (const auto color = dominantAttributedBackgroundColor(string)) {
        return ClipRecordRichTextResolvedBackground{*color, false, dominantBackgroundAffectsFooter};
    }
    return std::nullopt;
}

// Adds up the meaningful characters behind each run background and returns the largest colour if
// it reaches the threshold. Characters without a background still count in the total: of 50
// characters, 40 on yellow are enough and 39 are not.
std::optional<QColor> dominantAttributedBackgroundColor(const RichTextAttributedString& string) {
    const int total = meaningfulCharacterCount(string.text());
    if (total < 1) {
        return std::nullopt;
    }
    QHash<QString, Coverage> coverages;
    QList<QString> order;
    for (const RichTextRun& run : string.runs()) {
        if (!run.format.hasProperty(QTextFormat::BackgroundBrush)) {
            continue;
        }
        const QBrush brush = run.format.background();
        if (brush.style() == Qt::NoBrush || !isVisibleBackground(brush.color())) {
            continue;
        }
        const int n = meaningfulCharacterCount(string.text(), run.start, run.length);
        if (n < 1) {
            continue;
        }
        const QString key = colorKey(brush.color());
        auto found = coverages.find(key);
        if (found == coverages.end()) {
            coverages.insert(key, Coverage{brush.color(), n, false});
            order.append(key);
        } else {
            found->length += n;
        }
    }
    const Coverage* best = largest(order, coverages);
    if (best && best->length >= threshold(total)) {
        return best->color;
    }
    return std::nullopt;
}

std::optional<ClipRecordRichTextResolvedBackground> htmlBackground(const QString& html) {
    const auto document = RichTextHtmlDocument::parse(html);
    if (!document) {
        // Without a parsed document, only the first background declaration in the raw text is
        // tried. The pattern ends the value at a semicolon or quote, so it also works inside a
        // style attribute. Where the declaration applies is unknown here, so the colour does not
        // affect the footer.
        static const QRegularExpression pattern(QStringLiteral(R"((?is)background(?:-color)?\s*:\s*([^;"']+))"));
        const auto match = pattern.match(html);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        const QString text = match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
        if (const auto color = cssColor(text)) {
            return ClipRecordRichTextResolvedBackground{*color, false, false};
        }
        return std::nullopt;
    }
    // The two page-level sources are accepted without a coverage test, as they are declared for
    // the whole page; a single element has to hold enough of the text instead.
    if (auto color = pageLevelInlineBackgroundColor(*document)) {
        return ClipRecordRichTextResolvedBackground{*color, false, true};
    }
    if (auto color = pageLevelStyleBackgroundColor(*document)) {
        return ClipRecordRichTextResolvedBackground{*color, false, true};
    }
    return dominantElementBackground(*document);
}

std::optional<QColor> pageLevelInlineBackgroundColor(const RichTextHtmlDocument& document) {
    // Body is asked before html, and on each the style attribute before bgcolor. A value without a
    // usable colour does not end the search: with a transparent body, the html element is still
    // tried.
    for (const QString& selector : {QStringLiteral("body"), QStringLiteral("html")}) {
        const auto elements = document.select(selector);
        if (!elements || elements->isEmpty()) {
            continue;
        }
        const auto& element = elements->first();
        if (auto color = backgroundColorInStyleDeclaration(element.attribute(QStringLiteral("style")))) {
            return color;
        }
        if (auto color = cssColor(element.attribute(QStringLiteral("bgcolor")))) {
            return color;
        }
    }
    return std::nullopt;
}

std::optional<QColor> pageLevelStyleBackgroundColor(const RichTextHtmlDocument& document) {
    const auto styles = document.select(QStringLiteral("style"));
    if (!styles) {
        return std::nullopt;
    }
    for (const auto& element : *styles) {
        if (auto color = pageLevelStyleBackgroundColor(element.innerHtml())) {
            return color;
        }
    }
    return std::nullopt;
}

// Reads the sheet with a pattern instead of a CSS parser: each match is a selector list and the
// content of its braces. A rule counts if one selector in the list is exactly body, html or :root,
// so "body, td" qualifies while "body.dark" and "div body" do not. The first such rule with a
// usable colour wins.
std::optional<QColor> pageLevelStyleBackgroundColor(const QString& css) {
    static const QRegularExpression rule(QStringLiteral(R"((?is)([^{}]+)\{([^}]*)\})"));
    auto matches = rule.globalMatch(css);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.capturedStart(1) < 0 || match.capturedStart(2) < 0) {
            continue;
        }
        bool pageSelector = false;
        for (const QString& piece : match.captured(1).split(u',', Qt::SkipEmptyParts)) {
            const QString selector = piece.trimmed().toLower();
            if (selector == u"body" || selector == u"html" || selector == u":root") {
                pageSelector = true;
                break;
            }
        }
        if (pageSelector) {
            if (auto color = backgroundColorInStyleDeclaration(match.captured(2))) {
                return color;
            }
        }
    }
    return std::nullopt;
}

// Does for styled elements what dominantAttributedBackgroundColor() does for runs, and also works
// out whether the winning colour is a surface, which affects the footer, or an inline highlight,
// which does not.
std::optional<ClipRecordRichTextResolvedBackground> dominantElementBackground(const RichTextHtmlDocument& document) {
    const auto elements = document.select(QStringLiteral("[style]"));
    if (!elements) {
        return std::nullopt;
    }
    // Taken over the whole document, so text outside any styled element lowers the share of every
    // colour.
    const int total = meaningfulCharacterCount(document.text());
    if (total < 1) {
        return std::nullopt;
    }
    static const QSet<QString> blockDisplays = {QStringLiteral("block"), QStringLiteral("flow-root"),
                                                QStringLiteral("flex"),  QStringLiteral("grid"),
                                                QStringLiteral("table"), QStringLiteral("list-item")};
    QHash<QString, Coverage> coverages;
    QList<QString> order;
    for (const auto& element : *elements) {
        std::optional<QColor> color = backgroundColorInStyleDeclaration(element.attribute(QStringLiteral("style")));
        if (!color) {
            color = cssColor(element.attribute(QStringLiteral("bgcolor")));
        }
        if (!color) {
            continue;
        }
        const int n = meaningfulCharacterCount(element.text());
        if (n < 1) {
            continue;
        }
        // The tag gives the default and the display value can overrule it: a span with "display:
        // block" counts as a block and a div with "display: inline-block" as inline. A value in
        // neither group, such as "none", leaves the default.
        bool isInline = inlineHTMLBackgroundTagNames().contains(element.tagName().toLower());
        if (auto display = inlineStyleValue(QStringLiteral("display"), element)) {
            const QString d = withoutImportant(*display, Qt::CaseSensitive).trimmed().toLower();
            if (d.startsWith(QStringLiteral("inline"))) {
                isInline = true;
            } else if (blockDisplays.contains(d)) {
                isInline = false;
            }
        }
        const bool affects = !isInline;
        // The suffix keeps block and inline uses of one colour apart, so 50% of the text in yellow
        // blocks and 40% in yellow spans are two entries and neither reaches 80%.
        const QString key = colorKey(*color) + (affects ? QStringLiteral("-true") : QStringLiteral("-false"));
        auto found = coverages.find(key);
        if (found == coverages.end()) {
            coverages.insert(key, Coverage{*color, n, affects});
            order.append(key);
        } else {
            found->length += n;
        }
    }
    const Coverage* best = largest(order, coverages);
    if (best && best->length >= threshold(total)) {
        return ClipRecordRichTextResolvedBackground{best->color, false, best->affectsFooterColorScheme};
    }
    return std::nullopt;
}

// Returns the value of the first declaration of the property. The name must be given in lower
// case, because only the declared property is lowered before comparing. The value comes back
// untrimmed and may still carry "!important", which the callers deal with.
std::optional<QString> styleDeclarationValue(const QString& name, const QStringList& declarations) {
    for (const QString& declaration : declarations) {
        qsizetype start = 0;
        while (start < declaration.size() && declaration[start] == u':') {
            ++start;
        }
        // Only the first colon after any leading ones separates name and value, so a value such as
        // "url(data:x)" keeps its own colon. A declaration with nothing after the colon is
        // skipped, and a later one for the same property can still match.
        const qsizetype colon = declaration.indexOf(u':', start);
        if (start >= declaration.size() || colon < 0 || colon + 1 >= declaration.size()) {
            continue;  // not two pieces
        }
        const QString property = declaration.mid(start, colon - start);
        if (property.trimmed().toLower() == name) {
            return declaration.mid(colon + 1);
        }
    }
    return std::nullopt;
}

std::optional<QString> inlineStyleValue(const QString& name, const RichTextHtmlDocument::Element& element) {
    return styleDeclarationValue(name, element.attribute(QStringLiteral("style")).split(u';', Qt::SkipEmptyParts));
}

// The longhand is preferred wherever it stands: "background-color: blue; background: red" gives
// blue. If its value holds no usable colour, the shorthand is tried.
std::optional<QColor> backgroundColorInStyleDeclaration(const QString& declaration) {
    const QStringList declarations = declaration.split(u';', Qt::SkipEmptyParts);
    if (auto value = styleDeclarationValue(QStringLiteral("background-color"), declarations)) {
        if (auto color = cssColor(*value)) {
            return color;
        }
    }
    if (auto value = styleDeclarationValue(QStringLiteral("background"), declarations)) {
        return cssColor(*value);
    }
    return std::nullopt;
}

// Finds a colour in a value that may hold other parts, as the background shorthand does. The whole
// text is tried first, then a hex, rgb or hsl colour anywhere in it, then each word. In "red
// url(x.png)" no pattern matches, so the split into words is what finds red.
std::optional<QColor> cssColor(const QString& input) {
    const QString text = withoutImportant(input, Qt::CaseInsensitive).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (auto color = exactCSSColor(text)) {
        return color;
    }
    static const QRegularExpression searches[] = {
        QRegularExpression(QStringLiteral(R"(#[0-9a-fA-F]{3,8}\b)")),
        QRegularExpression(QStringLiteral(R"((?i)rgba?\([^)]*\))")),
        QRegularExpression(QStringLiteral(R"((?i)hsla?\([^)]*\))")),
    };
    // The patterns have to run before the split at white space, which would tear "no-repeat
    // rgb(255, 0, 0)" into pieces that no longer read as a colour.
    for (const QRegularExpression& search : searches) {
        const auto match = search.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        const QString found = match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
        if (auto color = exactCSSColor(found)) {
            return color;
        }
    }
    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"));
    for (const QString& piece : text.split(whiteSpace, Qt::SkipEmptyParts)) {
        if (auto color = exactCSSColor(piece)) {
            return color;
        }
    }
    return std::nullopt;
}

// Tries the rgb() form, then ColorUtils, then the name table. Lower-cased text goes to the first
// and last because both compare in lower case.
std::optional<QColor> exactCSSColor(const QString& input) {
    const QString t = input.trimmed();
    const QString l = t.toLower();
    static const QSet<QString> noColor = {QStringLiteral("transparent"), QStringLiteral("inherit"),
                                          QStringLiteral("initial"), QStringLiteral("unset"),
                                          QStringLiteral("none")};
    // These keywords name no colour of their own, so callers move on to their next source.
    if (noColor.contains(l)) {
        return std::nullopt;
    }
    if (auto color = cssRGBColor(l)) {
        return color;
    }
    if (const auto parsed = ColorUtils::stringToColor(t)) {
        const QColor color = parsed->toQColor();
        // Text that parses but is almost fully transparent ends here without a colour and does not
        // reach the name table.
        return isVisibleBackground(color) ? std::optional<QColor>(color) : std::nullopt;
    }
    return namedCSSColor(l);
}

// Accepts both the comma form and the space form. In "rgb(255 0 0 / 50%)" the slash becomes a
// space, and the split gives 255, 0, 0 and 50%. Any count other than three or four pieces is
// rejected.
std::optional<QColor> cssRGBColor(const QString& text) {
    if (!text.startsWith(QStringLiteral("rgb(")) && !text.startsWith(QStringLiteral("rgba("))) {
        return std::nullopt;
    }
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.lastIndexOf(u')');
    if (open < 0 || close < 0 || close < open) {
        return std::nullopt;
    }
    QString inner = text.mid(open + 1, close - open - 1);
    inner.replace(u'/', u' ');
    static const QRegularExpression separators(QStringLiteral(R"([\s,]+)"));
    const QStringList pieces = inner.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() != 3 && pieces.size() != 4) {
        return std::nullopt;
    }
    const auto red = cssRGBComponent(pieces[0]);
    const auto green = cssRGBComponent(pieces[1]);
    const auto blue = cssRGBComponent(pieces[2]);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    double alpha = 1;
    if (pieces.size() == 4) {
        // An alpha that cannot be read counts as opaque, whereas an unreadable colour component
        // rejects the whole colour.
        alpha = ColorUtils::parseAlphaUnit(pieces[3]).value_or(1);
    }
    const QColor color = QColor::fromRgbF(float(*red), float(*green), float(*blue), float(std::clamp(alpha, 0.0, 1.0)));
    return isVisibleBackground(color) ? std::optional<QColor>(color) : std::nullopt;
}

// Maps a number out of 255 or a percentage to the range 0 to 1: 128 gives about 0.502 and 50%
// gives 0.5. Values outside the range are clamped, so 300 gives 1.
std::optional<double> cssRGBComponent(const QString& input) {
    const QString text = input.trimmed();
    const bool percent = text.endsWith(u'%');
    const auto number = ColorUtils::readNumber(percent ? QStringView(text).chopped(1) : QStringView(text));
    if (!number) {
        return std::nullopt;
    }
    const double value = *number / (percent ? 100.0 : 255.0);
    return std::max(0.0, std::min(value, 1.0));
}

// Last resort after ColorUtils. Names must arrive in lower case, and the shades are this table's
// own, for example 0.6, 0.4, 0.2 for brown.
std::optional<QColor> namedCSSColor(const QString& name) {
    static const QHash<QString, QColor> table = {
        {QStringLiteral("black"), QColor::fromRgbF(0, 0, 0)},
        {QStringLiteral("white"), QColor::fromRgbF(1, 1, 1)},
        {QStringLiteral("red"), QColor::fromRgbF(1, 0, 0)},
        {QStringLiteral("green"), QColor::fromRgbF(0, 1, 0)},
        {QStringLiteral("blue"), QColor::fromRgbF(0, 0, 1)},
        {QStringLiteral("yellow"), QColor::fromRgbF(1, 1, 0)},
        {QStringLiteral("orange"), QColor::fromRgbF(1, 0.5f, 0)},
        {QStringLiteral("purple"), QColor::fromRgbF(0.5f, 0, 0.5f)},
        {QStringLiteral("brown"), QColor::fromRgbF(0.6f, 0.4f, 0.2f)},
        {QStringLiteral("gray"), QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {QStringLiteral("grey"), QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
        {QStringLiteral("cyan"), QColor::fromRgbF(0, 1, 1)},
        {QStringLiteral("magenta"), QColor::fromRgbF(1, 0, 1)},
    };
    const auto found = table.constFind(name);
    if (found == table.cend()) {
        return std::nullopt;
    }
    return found.value();
}

// Identifies a colour by its components rounded to 0 to 255, so colours that differ by less than a
// rounding step are counted together. Opaque red gives "255-0-0-255". Alpha is part of the key, so
// a half-transparent red is counted apart from an opaque one.
QString colorKey(const QColor& color) {
    const auto converted = convertedColor(color);
    if (!converted) {
        return QStringLiteral("invalid");
    }
    auto component = [](double value) { return QString::number(qint64(std::round(value * 255))); };
    return component(converted->redF()) + u'-' + component(converted->greenF()) + u'-' +
           component(converted->blueF()) + u'-' + component(converted->alphaF());
}

}  // namespace ClipRecordRichTextBackgroundResolver
