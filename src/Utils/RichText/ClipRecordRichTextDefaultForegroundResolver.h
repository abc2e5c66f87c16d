#pragma once

#include "Base/ColorScheme.h"
#include "Utils/RichText/RichTextAttributedString.h"

#include <QString>

#include <optional>

// The adaptive default text colour of rich text.
namespace ClipRecordRichTextDefaultForegroundResolver {

// Runs without a text colour take the adaptive label colour; the string comes
// back unchanged when the flag is clear or the string is empty.
RichTextAttributedString attributedString(const RichTextAttributedString& string,
                                          bool usesAdaptiveDefaultForegroundColor);

// The CSS colour of the default text in a scheme: white for dark, else black.
QString cssColor(std::optional<ColorScheme> scheme);

}  // namespace ClipRecordRichTextDefaultForegroundResolver
