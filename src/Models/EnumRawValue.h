#pragma once

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// The case of an enumeration whose rawValue() equals the text exactly
// (case-sensitive); nothing for any other text.
template <typename Enum, std::size_t N>
std::optional<Enum> enumFromRawValue(const std::array<Enum, N>& cases, QStringView raw) {
    for (Enum value : cases) {
        if (raw == rawValue(value)) return value;
    }
    return std::nullopt;
}
