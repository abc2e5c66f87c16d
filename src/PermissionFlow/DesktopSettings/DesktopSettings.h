#pragma once

#include "PermissionFlow/DesktopSettings/DesktopSettingsDestination.h"

#include <QString>
#include <QUrl>

#include <optional>

// Opens the settings application at a pane and brings it to the front. Its
// pane addresses use a scheme of its own that nothing else on the desktop
// understands, so they only ever go to that application, never to the
// desktop's default handlers (which could pass them to a web browser).
namespace DesktopSettings {
// True when the settings application was started or brought forward.
bool open(const QUrl& url);
bool open(const DesktopSettingsDestination& destination);
bool open(const QString& paneIdentifier, const std::optional<QString>& anchor);
void activate();
// Whether a settings window can be opened at all: the settings application is
// installed at its place or already running.
bool canOpen();
// Whether the settings application is installed at its place.
bool isInstalled();
}  // namespace DesktopSettings
