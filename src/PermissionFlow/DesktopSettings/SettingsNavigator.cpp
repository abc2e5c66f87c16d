/*
 * Finds running programs by walking the window list, so a process is found only while it has a
 * window there.
 */
#include "PermissionFlow/DesktopSettings/SettingsNavigator.h"

#include "Platform/Windows/WindowList.h"

#include <QSet>

SettingsNavigator::SettingsNavigator()
    : appId(QStringLiteral("com.apple.systempreferences")),
      applicationURL(QUrl::fromLocalFile(QStringLiteral("/System/Applications/System Settings.app"))) {}

QList<RunningApplication> SettingsNavigator::runningInstances() const {
    return runningApplications(appId);
}

QList<RunningApplication> SettingsNavigator::runningApplications(const QString& identifier) {
    QList<RunningApplication> apps;
    QSet<qint64> seen;
    for (const ClientWindow& window : WindowList::shared().clientWindows()) {
        // One process may own several windows; the pid set keeps the first and skips the rest.
        if (window.identifier != identifier || seen.contains(window.pid)) {
            continue;
        }
        seen.insert(window.pid);
        // The window's identifier fills both leading fields.
        apps.append(RunningApplication{window.identifier, window.identifier, window.pid, window.window});
    }
    return apps;
}
