/*
 * Value type that carries a settings address together with the pane and anchor it was built from.
 * The constructor derives the address once, the static functions supply ready destinations, and
 * equality with the matching hash lets destinations serve as keys in Qt's hash containers.
 */
#pragma once

#include "PermissionFlow/DesktopSettings/DisplaySettingsAnchor.h"
#include "PermissionFlow/DesktopSettings/PrivacySecurityAnchor.h"

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

// One place in the settings application: a pane, optionally scrolled to a
// section. The address is "x-apple.systempreferences:<pane>[?<anchor>]" with
// the anchor percent-encoded for a query.
struct DesktopSettingsDestination {
    // Derived in the constructor only; assigning to the other two fields later does not rebuild
    // it.
    QUrl url;
    std::optional<QString> paneIdentifier;
    std::optional<QString> anchor;

    DesktopSettingsDestination(const QString& paneIdentifier, const std::optional<QString>& anchor = std::nullopt);

    bool operator==(const DesktopSettingsDestination& other) const {
        return url == other.url && paneIdentifier == other.paneIdentifier && anchor == other.anchor;
    }

    static DesktopSettingsDestination privacy();
    static DesktopSettingsDestination privacy(const QString& anchor);
    static DesktopSettingsDestination privacy(PrivacySecurityAnchor anchor);
    static const DesktopSettingsDestination& wallpaper();
    static const DesktopSettingsDestination& displays();
    static DesktopSettingsDestination displays(DisplaySettingsAnchor anchor);
    static const DesktopSettingsDestination& bluetooth();
    static const DesktopSettingsDestination& loginItems();
};

// Must stay in step with operator==: equal destinations have to give equal hashes.
size_t qHash(const DesktopSettingsDestination& destination, size_t seed = 0);
