#include "Utils/Text/TextExcerpt.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextExcerpt {

namespace {

bool isBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }

// Moves a cut back to the start of the character it falls in (a surrogate
// pair, a letter and its marks, an emoji sequence), looking only near it.
qsizetype characterStart(QStringView text, qsizetype cut) {
    constexpr qsizetype reach = 64;
    const qsizetype from = std::max<qsizetype>(0, cut - reach);
    const QStringView around = text.mid(from, std::min(text.size(), cut + reach) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around.constData(), int(around.size()));
    finder.setPosition(cut - from);
    if (finder.isAtBoundary()) {
        return cut;
    }
    const qsizetype previous = finder.toPreviousBoundary();
    // A character longer than the window (thousands of marks on one letter)
    // is cut where the bound is.
    return previous > 0 ? from + previous : cut;
}

}  // namespace

qsizetype shownLength(QStringView text, qsizetype maxTotal, qsizetype maxLine) {
    const qsizetype size = text.size();
    const qsizetype end = std::min(size, maxTotal);
    const char16_t* data = text.utf16();
    qsizetype lineStart = 0;
    qsizetype cut = end;
    for (qsizetype i = 0; i < end; ++i) {
        if (isBreak(data[i])) {
            lineStart = i + 1;
        } else if (i - lineStart >= maxLine) {
            cut = i;
            break;
        }
    }
    if (cut >= size) {
        return size;
    }
    return characterStart(text, cut);
}

QString shown(const QString& text) {
    const qsizetype length = shownLength(text);
    return length == text.size() ? text : text.left(length);
}

}  // namespace TextExcerpt
