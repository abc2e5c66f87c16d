#pragma once

#include "Models/RichTextFormat.h"
#include "Utils/RichText/RichTextAttributedString.h"

#include <QString>

#include <optional>

// One parsed rich text.
struct ClipRecordRichTextResolvedAttributedString {
    RichTextAttributedString attributedString;
    std::optional<RichTextDocumentAttributes> documentAttributes;
};

namespace ClipRecordRichTextAttributedStringResolver {

// Parses RTF (our own reader) or HTML; nothing when the reader rejects the text.
std::optional<ClipRecordRichTextResolvedAttributedString> attributedString(const QString& text,
                                                                           RichTextFormat format);

}  // namespace ClipRecordRichTextAttributedStringResolver
