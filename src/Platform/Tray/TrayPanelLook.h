#pragma once

#include <QColor>
#include <QList>

#include <optional>

// What is known of the panel the tray item sits on.
struct TrayPanelLook {
    // A colour the panel shows, and on how many of its pixels.
    struct Shade {
        QColor colour;
        qint64 pixels = 0;

        bool operator==(const Shade& other) const = default;
    };

    // The colour the tray host asks its items to draw in (an XEmbed tray
    // manager's _NET_SYSTEM_TRAY_COLORS), where it gives one.
    std::optional<QColor> hostInk;
    // The panel's own colours around the item, as they show on screen: a
    // flat bar shows one, a gradient one a row. Most pixels first; empty
    // when unknown.
    QList<Shade> background;

    bool operator==(const TrayPanelLook& other) const = default;
};
