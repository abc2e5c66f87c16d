#pragma once

#include <QString>

// Whether an HTML text sets text colours itself.
namespace ClipRecordRichTextTextColorResolver {

bool htmlHasDeclaredTextColor(const QString& html);

}  // namespace ClipRecordRichTextTextColorResolver
