#pragma once

#include "Utils/RichTextAttributedString.h"

#include <QString>

#include <optional>

// The two kinds of rich text a clip can hold.
enum class RichTextDocumentType { rtf, html };

// One parsed rich text.
struct ClipRecordRichTextResolvedAttributedString {
    RichTextAttributedString attributedString;
    std::optional<RichTextDocumentAttributes> documentAttributes;
};

namespace ClipRecordRichTextAttributedStringResolver {

// Parses RTF (our own reader) or HTML; nothing when the reader rejects the text.
std::optional<ClipRecordRichTextResolvedAttributedString> attributedString(const QString& text,
                                                                           RichTextDocumentType format);

}  // namespace ClipRecordRichTextAttributedStringResolver
