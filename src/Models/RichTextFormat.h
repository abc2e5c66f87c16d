#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Which document a rich-text clip's `richText` holds.
enum class RichTextFormat { rtf, html };

inline QString rawValue(RichTextFormat format) {
    return format == RichTextFormat::rtf ? QStringLiteral("rtf") : QStringLiteral("html");
}

// Exact, case-sensitive match of a raw text; anything else gives nothing.
inline std::optional<RichTextFormat> richTextFormatFromRaw(QStringView raw) {
    if (raw == u"rtf") return RichTextFormat::rtf;
    if (raw == u"html") return RichTextFormat::html;
    return std::nullopt;
}
