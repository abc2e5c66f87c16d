#pragma once

#include <QColor>

#include <optional>

// What is known of the panel the tray item sits on.
struct TrayPanelLook {
    // The colour the tray host asks its items to draw in (an XEmbed tray
    // manager's _NET_SYSTEM_TRAY_COLORS), where it gives one.
    std::optional<QColor> hostInk;
    // The panel's own colour around the item, as it shows on screen.
    std::optional<QColor> background;

    bool operator==(const TrayPanelLook& other) const = default;
};
