#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include <xcb/xcb.h>

#include "support/TestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace shelltest {

// A connection of the test's own, apart from Qt's, that looks at the desktop
// and at windows as the window manager has placed them.
class DesktopProbe {
public:
    DesktopProbe() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    ~DesktopProbe() { xcb_disconnect(c_); }
    DesktopProbe(const DesktopProbe&) = delete;
    DesktopProbe& operator=(const DesktopProbe&) = delete;

    QList<quint32> cardinals(xcb_window_t window, const char* name) {
        auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        QList<quint32> values;
        if (atom) {
            auto* reply = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 64), nullptr);
            if (reply && reply->format == 32) {
                const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
                for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                    values.append(data[i]);
                }
            }
            std::free(reply);
        }
        std::free(atom);
        return values;
    }
    QList<quint32> rootCardinals(const char* name) { return cardinals(root_, name); }

    // The first desktop's work area; none before the window manager says it.
    std::optional<QRect> workArea() {
        const QList<quint32> area = rootCardinals("_NET_WORKAREA");
        return area.size() >= 4 ? std::optional<QRect>(QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])))
                                : std::nullopt;
    }

    // The outer frame of a mapped window: its inner frame on the screen grown
    // by the frame extents the window manager has set; none before those.
    std::optional<QRect> outerFrame(xcb_window_t window) {
        const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS");
        if (extents.size() < 4) {
            return std::nullopt;
        }
        const std::optional<QRect> inner = innerFrame(window);
        return inner ? std::optional<QRect>(inner->marginsAdded(
                           QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))))
                     : std::nullopt;
    }

    // Waits until the window's whole outer frame stands centred in `area`
    // (to a pixel); the frame it has by then, and in `centred` whether it got there.
    std::optional<QRect> waitCentredIn(xcb_window_t window, const QRect& area, bool* centred) {
        std::optional<QRect> frame;
        *centred = pelutest::waitUntil(
            [&] {
                frame = outerFrame(window);
                if (!frame || !area.contains(*frame)) {
                    return false;
                }
                const QPoint off = frame->center() - area.center();
                return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
            },
            std::chrono::seconds(20));
        return frame;
    }

    // Waits until the window stands mapped on the screen with a size; where
    // it stands by then, none when it never did.
    std::optional<QRect> waitShown(xcb_window_t window) {
        std::optional<QRect> shown;
        const bool mapped = pelutest::waitUntil([&] {
            shown = innerFrame(window);
            return shown && !shown->isEmpty();
        });
        return mapped ? shown : std::nullopt;
    }

    // Where the window stands on the screen, when it is mapped.
    std::optional<QRect> innerFrame(xcb_window_t window) {
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        std::optional<QRect> frame;
        if (viewable && geometry && origin) {
            frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        std::free(geometry);
        std::free(origin);
        return frame;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

}  // namespace shelltest
