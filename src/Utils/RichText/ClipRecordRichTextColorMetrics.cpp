/*
 * Measures colours and text for contrast scoring: luminance and conversion work on one colour, and
 * the counts give the weight a colour has in a text.
 */
#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"

#include <cmath>

namespace ClipRecordRichTextColorMetrics {

double relativeLuminance(const QColor& color) {
    // The three weights add up to 1, so black gives 0 and white gives 1.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

std::optional<QColor> convertedColor(const QColor& color) {
    if (!color.isValid()) {
        return std::nullopt;
    }
    return color.toRgb();
}

int meaningfulCharacterCount(QStringView text) {
    int count = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t scalar = text[i].unicode();
        // A surrogate pair counts as one character; an unpaired surrogate is counted by itself.
        if (QChar::isHighSurrogate(scalar) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!QChar::isSpace(scalar)) {
            ++count;
        }
    }
    return count;
}

int meaningfulCharacterCount(QStringView text, int start, int length) {
    // The sum is widened to qsizetype first, so a large start and length cannot overflow int and
    // pass the check.
    if (start < 0 || length < 0 || start + qsizetype(length) > text.size()) {
        return 0;
    }
    return meaningfulCharacterCount(text.mid(start, length));
}

}  // namespace ClipRecordRichTextColorMetrics
