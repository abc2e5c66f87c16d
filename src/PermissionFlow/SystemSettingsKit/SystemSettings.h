#pragma once

#include "PermissionFlow/SystemSettingsKit/SystemSettingsDestination.h"

#include <QString>
#include <QUrl>

#include <optional>

// Opens the settings application at a pane and brings it to the front.
namespace SystemSettings {
bool open(const QUrl& url);
bool open(const SystemSettingsDestination& destination);
bool open(const QString& paneIdentifier, const std::optional<QString>& anchor);
void activate();
}  // namespace SystemSettings
