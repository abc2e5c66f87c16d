/*
 * Maps the sections of the privacy pane to the anchor texts that name them in a settings address,
 * and back. One table of pairs drives all three functions: listing copies its first column, and
 * the two lookups scan it from either side. A new section therefore needs its row here as well as
 * its enum value.
 */
#include "PermissionFlow/DesktopSettings/PrivacySecurityAnchor.h"

#include <utility>

namespace {
using A = PrivacySecurityAnchor;
// The texts can't be derived from the enum names: privacyAppIds is "Privacy_AppBundles", and
// locationAccessReport keeps underscores that LockdownMode lacks. Row order is the order
// allCases() returns.
const std::pair<A, const char*> kPrivacyAnchors[] = {
    {A::advanced, "Advanced"},
    {A::fileVault, "FileVault"},
    {A::locationAccessReport, "Location_Access_Report"},
    {A::lockdownMode, "LockdownMode"},
    {A::privacyAccessibility, "Privacy_Accessibility"},
    {A::privacyAdvertising, "Privacy_Advertising"},
    {A::privacyAllFiles, "Privacy_AllFiles"},
    {A::privacyAnalytics, "Privacy_Analytics"},
    {A::privacyAppIds, "Privacy_AppBundles"},
    {A::privacyAudioCapture, "Privacy_AudioCapture"},
    {A::privacyAutomation, "Privacy_Automation"},
    {A::privacyBluetooth, "Privacy_Bluetooth"},
    {A::privacyCalendars, "Privacy_Calendars"},
    {A::privacyCamera, "Privacy_Camera"},
    {A::privacyContacts, "Privacy_Contacts"},
    {A::privacyDevTools, "Privacy_DevTools"},
    {A::privacyFilesAndFolders, "Privacy_FilesAndFolders"},
    {A::privacyFocus, "Privacy_Focus"},
    {A::privacyHomeKit, "Privacy_HomeKit"},
    {A::privacyListenEvent, "Privacy_ListenEvent"},
    {A::privacyLocationServices, "Privacy_LocationServices"},
    {A::privacyMedia, "Privacy_Media"},
    {A::privacyMicrophone, "Privacy_Microphone"},
    {A::privacyMotion, "Privacy_Motion"},
    {A::privacyNudityDetection, "Privacy_NudityDetection"},
    {A::privacyPasskeyAccess, "Privacy_PasskeyAccess"},
    {A::privacyPhotos, "Privacy_Photos"},
    {A::privacyReminders, "Privacy_Reminders"},
    {A::privacyRemoteDesktop, "Privacy_RemoteDesktop"},
    {A::privacyScreenCapture, "Privacy_ScreenCapture"},
    {A::privacySpeechRecognition, "Privacy_SpeechRecognition"},
    {A::privacySystemServices, "Privacy_SystemServices"},
    {A::security, "Security"},
    {A::securityImprovements, "SecurityImprovements"},
};
}  // namespace

const QList<PrivacySecurityAnchor>& PrivacySecurityAnchors::allCases() {
    // Built on the first call and kept, so callers share one list and the reference stays valid
    // between calls.
    static const QList<PrivacySecurityAnchor> cases = [] {
        QList<PrivacySecurityAnchor> list;
        for (const auto& entry : kPrivacyAnchors) {
            list.append(entry.first);
        }
        return list;
    }();
    return cases;
}

QString PrivacySecurityAnchors::rawValue(PrivacySecurityAnchor anchor) {
    for (const auto& entry : kPrivacyAnchors) {
        if (entry.first == anchor) {
            return QString::fromLatin1(entry.second);
        }
    }
    // Reached only by a value without a row, which gives an empty text, not an error.
    return {};
}

std::optional<PrivacySecurityAnchor> PrivacySecurityAnchors::fromRawValue(const QString& text) {
    for (const auto& entry : kPrivacyAnchors) {
        // The match is exact, case included: "Privacy_Camera" gives privacyCamera, while
        // "privacy_camera" or an empty text gives nothing.
        if (text == QLatin1String(entry.second)) {
            return entry.first;
        }
    }
    return std::nullopt;
}
