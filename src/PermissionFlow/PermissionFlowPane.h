#pragma once

#include "PermissionFlow/DesktopSettings/PrivacySecurityAnchor.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The privacy lists the guided flow can lead to, each with its section of
// the privacy and security pane.
enum class PermissionFlowPane {
    appManagement,
    accessibility,
    bluetooth,
    developerTools,
    fullDiskAccess,
    inputMonitoring,
    mediaAppleMusic,
    screenRecording,
};

namespace PermissionFlowPanes {
const QList<PermissionFlowPane>& allCases();
QString rawValue(PermissionFlowPane pane);
std::optional<PermissionFlowPane> fromRawValue(const QString& text);
PrivacySecurityAnchor privacyAnchor(PermissionFlowPane pane);
QUrl settingsURL(PermissionFlowPane pane);
}  // namespace PermissionFlowPanes
