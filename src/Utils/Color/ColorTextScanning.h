#pragma once

#include <QStringView>
#include <QVarLengthArray>

// Small text helpers shared by the colour notation readers. They work on views of the
// caller's text and allocate nothing for ordinary inputs.
namespace ColorTextScanning {

using Pieces = QVarLengthArray<QStringView, 8>;

inline bool isSeparatorSpace(QChar c)
{
    return c.isSpace();
}

// Whether `text`, lower-cased, begins with the lower-case ASCII `prefix`.
inline bool hasPrefix(QStringView text, QLatin1String prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (text[i].toLower() != QLatin1Char(prefix[i]))
            return false;
    }
    return true;
}

inline bool hasSuffix(QStringView text, QLatin1String suffix)
{
    if (text.size() < suffix.size())
        return false;
    return hasPrefix(text.right(suffix.size()), suffix);
}

// What lies between the first "(" and the last ")"; nothing when either is missing or
// they are out of order.
inline bool innerText(QStringView text, QStringView &inner)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close <= open)
        return false;
    inner = text.mid(open + 1, close - open - 1);
    return true;
}

// Cuts at the first "/" into at most two parts, dropping empty parts; leading
// separators that only produce empty parts do not count as the cut.
inline Pieces slashSplit(QStringView text)
{
    Pieces parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('/'))
            continue;
        if (i > start) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
            break;
        }
        start = i + 1;
    }
    if (start < text.size())
        parts.append(text.mid(start));
    return parts;
}

template <typename IsSeparator>
inline Pieces splitWhere(QStringView text, IsSeparator isSeparator)
{
    Pieces pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start)
                pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

inline Pieces splitAtSpaceOrComma(QStringView text)
{
    return splitWhere(text, [](QChar c) { return c == QLatin1Char(',') || isSeparatorSpace(c); });
}

inline Pieces splitAtSpace(QStringView text)
{
    return splitWhere(text, isSeparatorSpace);
}

// Split at "," dropping empty pieces, then trim each piece.
inline Pieces commaList(QStringView text)
{
    Pieces pieces = splitWhere(text, [](QChar c) { return c == QLatin1Char(','); });
    for (QStringView &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

} // namespace ColorTextScanning
