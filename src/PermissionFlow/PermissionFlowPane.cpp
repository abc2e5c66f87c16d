/*
 * Ties each pane of the guided flow to its text name and its section of the privacy settings. The
 * same table answers the listing, both name lookups and the section lookup. settingsURL() chains
 * them: screenRecording gives privacyScreenCapture, whose text "Privacy_ScreenCapture" goes into
 * the destination's address.
 */
#include "PermissionFlow/PermissionFlowPane.h"

#include "PermissionFlow/DesktopSettings/DesktopSettingsDestination.h"

#include <tuple>

namespace {
using P = PermissionFlowPane;
using A = PrivacySecurityAnchor;
// A pane needs a row here to be listed, named or found. Its name and its section's may differ:
// fullDiskAccess leads to privacyAllFiles.
const std::tuple<P, const char*, A> kPanes[] = {
    {P::appManagement, "appManagement", A::privacyAppIds},
    {P::accessibility, "accessibility", A::privacyAccessibility},
    {P::bluetooth, "bluetooth", A::privacyBluetooth},
    {P::developerTools, "developerTools", A::privacyDevTools},
    {P::fullDiskAccess, "fullDiskAccess", A::privacyAllFiles},
    {P::inputMonitoring, "inputMonitoring", A::privacyListenEvent},
    {P::mediaAppleMusic, "mediaAppleMusic", A::privacyMedia},
    {P::screenRecording, "screenRecording", A::privacyScreenCapture},
};
}  // namespace

const QList<PermissionFlowPane>& PermissionFlowPanes::allCases() {
    static const QList<PermissionFlowPane> cases = [] {
        QList<PermissionFlowPane> list;
        for (const auto& entry : kPanes) {
            list.append(std::get<0>(entry));
        }
        return list;
    }();
    return cases;
}

QString PermissionFlowPanes::rawValue(PermissionFlowPane pane) {
    for (const auto& entry : kPanes) {
        if (std::get<0>(entry) == pane) {
            return QString::fromLatin1(std::get<1>(entry));
        }
    }
    return {};
}

// Exact and case-sensitive; a text that matches no row gives nothing.
std::optional<PermissionFlowPane> PermissionFlowPanes::fromRawValue(const QString& text) {
    for (const auto& entry : kPanes) {
        if (text == QLatin1String(std::get<1>(entry))) {
            return std::get<0>(entry);
        }
    }
    return std::nullopt;
}

PrivacySecurityAnchor PermissionFlowPanes::privacyAnchor(PermissionFlowPane pane) {
    for (const auto& entry : kPanes) {
        if (std::get<0>(entry) == pane) {
            return std::get<2>(entry);
        }
    }
    // Each declared pane has a row, so this serves only a value outside the enum or a pane added
    // without one.
    return A::privacyAccessibility;
}

QUrl PermissionFlowPanes::settingsURL(PermissionFlowPane pane) {
    return DesktopSettingsDestination(QStringLiteral("com.apple.settings.PrivacySecurity.extension"),
                                     PrivacySecurityAnchors::rawValue(privacyAnchor(pane)))
        .url;
}
