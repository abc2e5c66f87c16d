#pragma once

#include <QStringView>
#include <optional>

// The case of `Enum` whose raw value equals `raw` exactly (case-sensitive),
// for the setting enumerations that list allCases() and give rawValue().
template <typename Enum>
std::optional<Enum> enumerationFromRaw(QStringView raw) {
    for (Enum value : Enum::allCases()) {
        if (raw == value.rawValue()) {
            return value;
        }
    }
    return std::nullopt;
}
