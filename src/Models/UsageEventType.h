/*
 * Names the kinds of usage event and converts them to and from text, with rawValue() as the single
 * source of the spelling for both directions.
 */
#pragma once

#include "Models/EnumRawValue.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// What a usage event counts.
enum class UsageEventType { copy, paste, windowOpen, search };

// A case left out of this list would never be recognised when its raw text is read back.
inline constexpr std::array<UsageEventType, 4> allUsageEventTypes{
    UsageEventType::copy, UsageEventType::paste, UsageEventType::windowOpen, UsageEventType::search};

inline QString rawValue(UsageEventType type) {
    switch (type) {
    case UsageEventType::copy: return QStringLiteral("copy");
    case UsageEventType::paste: return QStringLiteral("paste");
    case UsageEventType::windowOpen: return QStringLiteral("windowOpen");
    case UsageEventType::search: return QStringLiteral("search");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return QStringLiteral("copy");
}

// Exact, case-sensitive match of a raw text; anything else gives nothing.
inline std::optional<UsageEventType> usageEventTypeFromRaw(QStringView raw) {
    return enumFromRawValue(allUsageEventTypes, raw);
}
