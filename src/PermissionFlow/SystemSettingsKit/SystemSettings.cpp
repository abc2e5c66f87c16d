#include "PermissionFlow/SystemSettingsKit/SystemSettings.h"

#include "PermissionFlow/SystemSettingsKit/SettingsNavigator.h"
#include "Platform/Workspace/Workspace.h"

#include <QFileInfo>
#include <QProcess>

bool SystemSettings::open(const QUrl& url) {
    const SettingsNavigator navigator;
    // Start the settings program when it is installed at its place; a missing
    // one is no error, the address is still handed to the desktop.
    const QFileInfo program(navigator.applicationURL.toLocalFile());
    if (program.isFile() && program.isExecutable()) {
        QProcess::startDetached(program.absoluteFilePath(), {});
    }
    const bool opened = Workspace::shared().openUrl(url);
    const QList<RunningApplication> running = navigator.runningInstances();
    if (!running.isEmpty()) {
        Workspace::shared().activate(running.first());
    }
    return opened;
}

bool SystemSettings::open(const SystemSettingsDestination& destination) {
    return open(destination.url);
}

bool SystemSettings::open(const QString& paneIdentifier, const std::optional<QString>& anchor) {
    return open(SystemSettingsDestination(paneIdentifier, anchor));
}

void SystemSettings::activate() {
    const SettingsNavigator navigator;
    const QList<RunningApplication> running = navigator.runningInstances();
    if (!running.isEmpty()) {
        Workspace::shared().activate(running.first());
    }
}
