#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// How a space's icon text is drawn: a symbol name or an emoji.
enum class IconType { symbol, emoji };

inline QString rawValue(IconType type) {
    return type == IconType::symbol ? QStringLiteral("symbol") : QStringLiteral("emoji");
}

// Exact, case-sensitive match of a raw text; anything else gives nothing.
inline std::optional<IconType> iconTypeFromRaw(QStringView raw) {
    if (raw == u"symbol") return IconType::symbol;
    if (raw == u"emoji") return IconType::emoji;
    return std::nullopt;
}
