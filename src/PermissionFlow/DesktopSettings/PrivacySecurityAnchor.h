/*
 * Declares the privacy pane's sections as typed values, with conversions to and from the texts
 * used in settings addresses. Code passes the enum around and turns it into text only when an
 * address is built.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The sections of the privacy and security pane that can be opened directly.
enum class PrivacySecurityAnchor {
    advanced,
    fileVault,
    locationAccessReport,
    lockdownMode,
    privacyAccessibility,
    privacyAdvertising,
    privacyAllFiles,
    privacyAnalytics,
    privacyAppIds,
    privacyAudioCapture,
    privacyAutomation,
    privacyBluetooth,
    privacyCalendars,
    privacyCamera,
    privacyContacts,
    privacyDevTools,
    privacyFilesAndFolders,
    privacyFocus,
    privacyHomeKit,
    privacyListenEvent,
    privacyLocationServices,
    privacyMedia,
    privacyMicrophone,
    privacyMotion,
    privacyNudityDetection,
    privacyPasskeyAccess,
    privacyPhotos,
    privacyReminders,
    privacyRemoteDesktop,
    privacyScreenCapture,
    privacySpeechRecognition,
    privacySystemServices,
    security,
    securityImprovements,
};

namespace PrivacySecurityAnchors {
// Every section once, in the order declared above.
const QList<PrivacySecurityAnchor>& allCases();
QString rawValue(PrivacySecurityAnchor anchor);
// Nothing for a text that names no section, so callers must check before use.
std::optional<PrivacySecurityAnchor> fromRawValue(const QString& text);
}  // namespace PrivacySecurityAnchors
