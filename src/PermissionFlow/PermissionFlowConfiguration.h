#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What one guided flow offers: the applications always shown as cards,
// whether the tracker may ask the system to trust the process, and the
// language of the panel's texts (none: the environment's).
struct PermissionFlowConfiguration {
    QList<QUrl> requiredAppURLs;
    bool promptForAccessibilityTrust = false;
    std::optional<QString> localeIdentifier;
};
