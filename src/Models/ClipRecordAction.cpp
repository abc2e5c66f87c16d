/*
 * Matches a typed query against an action, and turns the action's output into content that can be
 * saved. matchScore cuts the query at whitespace and has tokenScore rate each lower-cased piece
 * against the title, id, output and keywords, first for exact hits and then for substrings of text
 * folded by foldedForSearch. One piece without a hit rejects the whole action; otherwise the
 * ratings are added up. savedContent and qHash stand apart from the search and read only the
 * action's own fields.
 */
#include "Models/ClipRecordAction.h"

#include "Utils/Color/ColorUtils.h"

#include <QHash>

namespace {

QStringList splitWhere(QStringView text, bool (*isSeparator)(QChar))
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the end so that the last piece is closed like the others. Empty pieces
    // are dropped: "a..b" cut at dots gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start)
                pieces << text.mid(start, i - start).toString();
            start = i + 1;
        }
    }
    return pieces;
}

bool isNotLetterOrNumber(QChar c)
{
    // Surrogate halves belong to letters outside the basic plane as often as not;
    // keep them inside words.
    return !c.isLetterOrNumber() && !c.isSurrogate();
}

bool isQuerySpace(QChar c)
{
    return c.isSpace();
}

} // namespace

namespace {

// Decomposes, drops the combining marks, folds the case. `text` holds no
// surrogate without its other half.
QString foldedWhole(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        // The category has to be read from the whole code point: half of a pair has the category
        // of a surrogate, so a combining mark outside the basic plane would be kept.
        const bool pair = decomposed[i].isHighSurrogate() && i + 1 < decomposed.size()
                          && decomposed[i + 1].isLowSurrogate();
        const char32_t ucs = pair ? QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1])
                                  : decomposed[i].unicode();
        const QChar::Category category = QChar::category(ucs);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing) {
            stripped += decomposed[i];
            if (pair)
                stripped += decomposed[i + 1];
        }
        if (pair)
            ++i;
    }
    return stripped.toCaseFolded();
}

bool isUnpairedSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

} // namespace

QString foldedForSearch(QStringView text)
{
    bool plainAscii = true;
    for (QChar c : text) {
        if (c.unicode() > 0x7f) {
            plainAscii = false;
            break;
        }
    }
    // Plain ASCII has no marks to drop, and lower case equals case folding there, so normalizing
    // is skipped.
    if (plainAscii)
        return text.toString().toLower();
    // A surrogate without its other half (an emoji typed half way) is a unit
    // like any other: it stays as it is, and neither joins the character
    // next to it nor turns into a replacement character.
    QString folded;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isUnpairedSurrogate(text, i))
            continue;
        folded += foldedWhole(text.mid(from, i - from));
        folded += text[i];
        from = i + 1;
    }
    // Still 0 only when no unpaired surrogate was found, since one at index 0 already moves `from`
    // to 1.
    if (from == 0)
        return foldedWhole(text);
    folded += foldedWhole(text.mid(from));
    return folded;
}

namespace {

// The closer the match, the lower the number, and the first test that hits decides, so their order
// matters. The tests up to 2 compare lower-cased text with its accents kept: "cafe" misses the
// title word "Café" there and gets 3 from the folded title.
std::optional<int> tokenScore(const ClipRecordAction &action, const QString &token)
{
    for (const QString &word : splitWhere(action.title, isNotLetterOrNumber)) {
        if (word.toLower() == token)
            return 0;
    }
    const QStringList idPieces = splitWhere(action.id.toLower(), [](QChar c) { return c == QLatin1Char('.'); });
    // An id that is empty or all dots leaves no pieces, and last() may not be called on an empty
    // list.
    if (!idPieces.isEmpty() && idPieces.last() == token)
        return 0;
    const QString output = action.output.toLower();
    // Finds an output by its function name: "rgb" hits "rgb(1, 2, 3)".
    if (output.startsWith(token + QLatin1Char('(')))
        return 1;
    for (const QString &keyword : action.keywords) {
        if (keyword.toLower() == token)
            return 2;
    }
    const QString foldedToken = foldedForSearch(token);
    if (foldedForSearch(action.title).contains(foldedToken))
        return 3;
    if (foldedForSearch(action.output).contains(foldedToken))
        return 4;
    // A token holds no whitespace, so a match cannot run from one keyword into the next across the
    // joining space.
    if (foldedForSearch(action.keywords.join(QLatin1Char(' '))).contains(foldedToken))
        return 5;
    return std::nullopt;
}

} // namespace

// Pieces rated 0 and 3 give 3. A blank query has no pieces and gives 0, a match, which callers
// must tell apart from nullopt.
std::optional<int> ClipRecordAction::matchScore(QStringView query) const
{
    int total = 0;
    for (const QString &piece : splitWhere(query, isQuerySpace)) {
        const auto score = tokenScore(*this, piece.toLower());
        if (!score)
            return std::nullopt;
        total += *score;
    }
    return total;
}

std::optional<ClipRecordAction::SavedContent> ClipRecordAction::savedContent() const
{
    if (!isOutputValid)
        return std::nullopt;
    switch (outputType) {
    case ClipRecordType::text:
        return SavedContent{ClipRecordType::text, output, std::nullopt, std::nullopt};
    case ClipRecordType::color: {
        const auto color = ColorUtils::stringToColor(output);
        // The card reads the colour text with the rgb reader alone; the output of a
        // conversion in another notation would leave it without a swatch.
        return SavedContent{ClipRecordType::color, output,
                            color ? std::optional(ColorUtils::rgbaString(*color)) : std::optional(output),
                            colorFormat.value_or(ColorFormat::hex)};
    }
    default:
        return std::nullopt;
    }
}

size_t qHash(const ClipRecordAction &action, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, action.id);
    seed = combine(seed, action.title);
    seed = combine(seed, action.keywords);
    seed = combine(seed, action.output);
    seed = combine(seed, int(action.outputType));
    // -1 stands for an absent format, keeping it apart from a format whose value is 0.
    seed = combine(seed, action.colorFormat ? int(*action.colorFormat) : -1);
    seed = combine(seed, action.isOutputValid);
    // An absent error and an empty one hash alike; that is only a collision, which equality has to
    // settle.
    seed = combine(seed, action.outputError.value_or(QString()));
    return seed;
}
