/*
 * Starts the settings program with the pane's address as its one argument, then asks the workspace
 * to activate an instance that is already running. The overloads taking a destination or a pane
 * identifier build the address and end in the URL overload, so that sequence exists once. A fresh
 * navigator in each call supplies the program's location and the running instances, and no state
 * is kept between calls.
 */
#include "PermissionFlow/DesktopSettings/DesktopSettings.h"

#include "PermissionFlow/DesktopSettings/SettingsNavigator.h"
#include "Platform/Workspace/Workspace.h"

#include <QFileInfo>
#include <QProcess>

namespace {
QFileInfo settingsProgram(const SettingsNavigator& navigator) {
    return QFileInfo(navigator.applicationURL.toLocalFile());
}

bool isRunnable(const QFileInfo& program) {
    // The execute bit alone is not enough, since directories carry it too.
    return program.isFile() && program.isExecutable();
}
}  // namespace

bool DesktopSettings::open(const QUrl& url) {
    const SettingsNavigator navigator;
    // Only the settings program itself is given the pane's address; a missing
    // program is no error, a running instance is still brought forward.
    const QFileInfo program = settingsProgram(navigator);
    bool reached = false;
    if (isRunnable(program)) {
        reached = QProcess::startDetached(program.absoluteFilePath(), {url.toString()});
    }
    const QList<RunningApplication> running = navigator.runningInstances();
    if (!running.isEmpty()) {
        // The activation stands left of || so that it runs even after a successful start; the
        // other way round, a true value would skip it.
        reached = Workspace::shared().activate(running.first()) || reached;
    }
    return reached;
}

bool DesktopSettings::open(const DesktopSettingsDestination& destination) {
    return open(destination.url);
}

bool DesktopSettings::open(const QString& paneIdentifier, const std::optional<QString>& anchor) {
    return open(DesktopSettingsDestination(paneIdentifier, anchor));
}

void DesktopSettings::activate() {
    const SettingsNavigator navigator;
    const QList<RunningApplication> running = navigator.runningInstances();
    if (!running.isEmpty()) {
        Workspace::shared().activate(running.first());
    }
}

bool DesktopSettings::canOpen() {
    return isInstalled() || !SettingsNavigator().runningInstances().isEmpty();
}

bool DesktopSettings::isInstalled() {
    return isRunnable(settingsProgram(SettingsNavigator()));
}
