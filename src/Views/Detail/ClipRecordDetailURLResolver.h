#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Turns the text of a link clip into the address the detail popover opens.
namespace ClipRecordDetailURLResolver {
// Trimmed text with any scheme as it is; a text without a scheme (a bare
// domain) gets "https://" in front. Nothing for no text or a blank one.
std::optional<QUrl> webURL(const std::optional<QString>& text);
}  // namespace ClipRecordDetailURLResolver
