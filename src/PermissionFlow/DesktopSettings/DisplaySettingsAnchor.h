#pragma once

#include <QList>
#include <QString>

#include <optional>

// The sections of the displays pane that can be opened directly.
enum class DisplaySettingsAnchor {
    advancedSection,
    ambienceSection,
    arrangementSection,
    characteristicSection,
    displaysSection,
    miscellaneousSection,
    nightShiftSection,
    profileSection,
    resolutionSection,
    sidecarSection,
};

namespace DisplaySettingsAnchors {
const QList<DisplaySettingsAnchor>& allCases();
QString rawValue(DisplaySettingsAnchor anchor);
std::optional<DisplaySettingsAnchor> fromRawValue(const QString& text);
}  // namespace DisplaySettingsAnchors
