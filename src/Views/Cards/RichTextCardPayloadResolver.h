#pragma once

#include "Models/ClipRecord.h"
#include "Utils/RichText/ClipRecordRichTextResolvedStyle.h"
#include "Views/Cards/RichTextCardPayload.h"

#include <QString>

#include <optional>

// The formatted content of a rich-text card, cached by content.
namespace RichTextCardPayloadResolver {

inline constexpr int lineLimit = 15;

// Nothing when the clip has no rich text, no format, or text the reader rejects.
std::optional<RichTextCardPayload> payload(const ClipRecord& record);

// The uncached work.
std::optional<RichTextCardPayload> resolvePayload(const ClipRecord& record);
// id | format | source | character count | n:first characters | n:last characters
std::optional<QString> cacheKey(const ClipRecord& record);
// The UTF-16 index where the first `lineCount` lines end (the break excluded).
int endIndex(int lineCount, const QString& text);
// The scheme a rich text's background asks for (shared with the detail view).
std::optional<ColorScheme> internalColorScheme(const ClipRecordRichTextResolvedStyle& style);

// Cached entries (absent payloads included), for tests.
qsizetype cachedEntryCount();

}  // namespace RichTextCardPayloadResolver
