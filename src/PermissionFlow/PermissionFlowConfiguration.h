#pragma once

#include <QString>

#include <optional>

// How one guided flow runs: whether the tracker may ask the system to trust
// the process, and the language of the panel's texts (none: the environment's).
struct PermissionFlowConfiguration {
    bool promptForAccessibilityTrust = false;
    std::optional<QString> localeIdentifier;
};
