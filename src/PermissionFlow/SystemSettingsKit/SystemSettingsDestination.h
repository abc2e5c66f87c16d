/*
 * Ties a ready address to the pane and anchor it was built from, as a value that can be compared
 * and used as a hash key. The factories choose the pane and the constructor fills all three
 * fields.
 */
#pragma once

#include "PermissionFlow/SystemSettingsKit/DisplaySettingsAnchor.h"
#include "PermissionFlow/SystemSettingsKit/PrivacySecurityAnchor.h"

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

// One place in the settings application: a pane, optionally scrolled to a
// section. The address is "x-apple.systempreferences:<pane>[?<anchor>]" with
// the anchor percent-encoded for a query.
struct SystemSettingsDestination {
    QUrl url;
    std::optional<QString> paneIdentifier;
    std::optional<QString> anchor;

    // Not explicit, so a QString converts to a destination by itself; without an anchor the
    // address ends at the pane.
    SystemSettingsDestination(const QString& paneIdentifier, const std::optional<QString>& anchor = std::nullopt);

    bool operator==(const SystemSettingsDestination& other) const {
        return url == other.url && paneIdentifier == other.paneIdentifier && anchor == other.anchor;
    }

    static SystemSettingsDestination privacy();
    static SystemSettingsDestination privacy(const QString& anchor);
    static SystemSettingsDestination privacy(PrivacySecurityAnchor anchor);
    static const SystemSettingsDestination& wallpaper();
    static const SystemSettingsDestination& displays();
    static SystemSettingsDestination displays(DisplaySettingsAnchor anchor);
    static const SystemSettingsDestination& bluetooth();
    static const SystemSettingsDestination& loginItems();
};

// Must not mix in a field that operator== ignores, or equal destinations could hash apart.
size_t qHash(const SystemSettingsDestination& destination, size_t seed = 0);
