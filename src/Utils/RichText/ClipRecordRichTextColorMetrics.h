#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace ClipRecordRichTextColorMetrics {

// The WCAG 2 relative luminance of a colour's sRGB components.
double relativeLuminance(const QColor& color);

// The colour in sRGB; nothing for an invalid colour.
std::optional<QColor> convertedColor(const QColor& color);

// Unicode scalars that are not white space or line breaks.
int meaningfulCharacterCount(QStringView text);
// The same over a UTF-16 range; 0 when the range does not lie in the text.
int meaningfulCharacterCount(QStringView text, int start, int length);

}  // namespace ClipRecordRichTextColorMetrics
