/*
 * Converts display section anchors to and from the text used in settings addresses. One table
 * serves the list of cases and both lookups, which scan it from the top, so the directions cannot
 * drift apart.
 */
#include "PermissionFlow/DesktopSettings/DisplaySettingsAnchor.h"

#include <utility>

namespace {
using D = DisplaySettingsAnchor;
// The order here is the order of allCases(). An enumerator without a row is missing from that list
// and has no text.
const std::pair<D, const char*> kAnchors[] = {
    {D::advancedSection, "advancedSection"},
    {D::ambienceSection, "ambienceSection"},
    {D::arrangementSection, "arrangementSection"},
    {D::characteristicSection, "characteristicSection"},
    {D::displaysSection, "displaysSection"},
    {D::miscellaneousSection, "miscellaneousSection"},
    {D::nightShiftSection, "nightShiftSection"},
    {D::profileSection, "profileSection"},
    {D::resolutionSection, "resolutionSection"},
    {D::sidecarSection, "sidecarSection"},
};
}  // namespace

const QList<DisplaySettingsAnchor>& DisplaySettingsAnchors::allCases() {
    static const QList<DisplaySettingsAnchor> cases = [] {
        QList<DisplaySettingsAnchor> list;
        for (const auto& entry : kAnchors) {
            list.append(entry.first);
        }
        return list;
    }();
    return cases;
}

QString DisplaySettingsAnchors::rawValue(DisplaySettingsAnchor anchor) {
    for (const auto& entry : kAnchors) {
        if (entry.first == anchor) {
            return QString::fromLatin1(entry.second);
        }
    }
    // With empty text the destination's address names the pane alone.
    return {};
}

std::optional<DisplaySettingsAnchor> DisplaySettingsAnchors::fromRawValue(const QString& text) {
    for (const auto& entry : kAnchors) {
        // The match is exact and case-sensitive: "NightShiftSection" finds nothing.
        if (text == QLatin1String(entry.second)) {
            return entry.first;
        }
    }
    return std::nullopt;
}
