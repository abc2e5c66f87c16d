#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace shelltest {

// Another client of the X server: reads the screen and changes the tray
// manager's colours as a tray host would.
class TrayScreen {
public:
    TrayScreen() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~TrayScreen() { xcb_disconnect(c_); }

    // The screen's pixels in `area` (a 24-bit true-colour screen as Xvfb's).
    QImage pixels(const QRect& area) const {
        auto* reply = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        QImage image;
        if (reply && xcb_get_image_data_length(reply) == area.width() * area.height() * 4) {
            image = QImage(area.size(), QImage::Format_RGB32);
            for (int y = 0; y < area.height(); ++y) {
                std::memcpy(image.scanLine(y), xcb_get_image_data(reply) + y * area.width() * 4,
                            size_t(area.width()) * 4);
            }
        }
        free(reply);
        return image;
    }

    // Sets _NET_SYSTEM_TRAY_COLORS on the tray manager's window to these
    // CARDINALs.
    bool setTrayColors(const QList<quint32>& values) const {
        const xcb_window_t manager = trayManager();
        if (manager == XCB_WINDOW_NONE) {
            return false;
        }
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, manager, atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL,
                            32, uint32_t(values.size()), values.constData());
        return xcb_flush(c_) > 0;
    }

    QRect screenRect() const { return QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels); }

    // A window of the process `pid` that the tray manager's client has
    // taken into a window of its own (our tray item in its tray), where the
    // screen shows it: its place and that of the child of the root that
    // holds it (the bar). None while there is no such window, or it is not
    // shown.
    struct Embedded {
        QRect place;
        xcb_window_t holder = XCB_WINDOW_NONE;
        QRect holderPlace;
    };
    std::optional<Embedded> embeddedWindowOf(qint64 pid) const {
        const xcb_window_t manager = trayManager();
        if (manager == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        const uint32_t mask = xcb_get_setup(c_)->resource_id_mask;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        struct Node {
            xcb_window_t window;
            xcb_window_t parent;
            xcb_window_t topLevel;
        };
        QList<Node> level;
        for (xcb_window_t child : childrenOf(screen_->root)) {
            level.append({child, screen_->root, child});
        }
        // A frame, the bar, the tray's socket, the item and what lies between.
        for (int depth = 0; depth < 8 && !level.isEmpty(); ++depth) {
            QList<xcb_get_property_cookie_t> pids;
            QList<xcb_query_tree_cookie_t> trees;
            for (const Node& node : std::as_const(level)) {
                pids.append(xcb_get_property(c_, 0, node.window, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
                trees.append(xcb_query_tree(c_, node.window));
            }
            QList<Node> next;
            std::optional<Node> found;
            for (int i = 0; i < level.size(); ++i) {
                auto* reply = xcb_get_property_reply(c_, pids[i], nullptr);
                const bool ours = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4 &&
                                  *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == uint32_t(pid);
                free(reply);
                const Node& node = level[i];
                if (ours && !found && node.parent != screen_->root && (node.parent & ~mask) == (manager & ~mask)) {
                    found = node;
                }
                if (auto* tree = xcb_query_tree_reply(c_, trees[i], nullptr)) {
                    const xcb_window_t* children = xcb_query_tree_children(tree);
                    for (int k = 0; k < xcb_query_tree_children_length(tree); ++k) {
                        next.append({children[k], node.window, node.topLevel});
                    }
                    free(tree);
                }
            }
            if (found) {
                if (!viewable(found->window)) {
                    return std::nullopt;
                }
                const Embedded embedded{placeOf(found->window), found->topLevel, placeOf(found->topLevel)};
                if (embedded.place.isEmpty() || embedded.holderPlace.isEmpty()) {
                    return std::nullopt;
                }
                return embedded;
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    // The bar of the tray: the widest shown child of the root that holds a
    // window of the tray manager's client. None while there is none.
    std::optional<std::pair<xcb_window_t, QRect>> trayBar() const {
        const xcb_window_t manager = trayManager();
        if (manager == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        const uint32_t mask = xcb_get_setup(c_)->resource_id_mask;
        std::optional<std::pair<xcb_window_t, QRect>> widest;
        for (xcb_window_t top : childrenOf(screen_->root)) {
            if (!viewable(top)) {
                continue;
            }
            bool holds = (top & ~mask) == (manager & ~mask);
            for (xcb_window_t child : childrenOf(top)) {
                holds = holds || (child & ~mask) == (manager & ~mask);
            }
            const QRect place = placeOf(top);
            if (holds && (!widest || place.width() > widest->second.width())) {
                widest = std::pair(top, place);
            }
        }
        return widest;
    }

    // The places of the shown children of the root stacked above `topLevel`.
    QList<QRect> windowsOver(xcb_window_t topLevel) const {
        const QList<xcb_window_t> children = childrenOf(screen_->root);
        QList<QRect> places;
        for (qsizetype i = children.indexOf(topLevel) + 1; i > 0 && i < children.size(); ++i) {
            if (!viewable(children[i])) {
                continue;
            }
            auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr);
            if (geometry) {
                const int border = geometry->border_width;
                places.append(QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                                    geometry->height + 2 * border));
            }
            free(geometry);
        }
        return places;
    }

private:
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }
    QList<xcb_window_t> childrenOf(xcb_window_t window) const {
        QList<xcb_window_t> children;
        if (auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr)) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            children = QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return children;
    }
    bool viewable(xcb_window_t window) const {
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return shown;
    }
    // The window's place in root coordinates; empty when it is gone.
    QRect placeOf(xcb_window_t window) const {
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window, screen_->root, 0, 0), nullptr);
        QRect place;
        if (geometry && origin) {
            place = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        free(geometry);
        free(origin);
        return place;
    }
    xcb_window_t trayManager() const {
        auto* reply =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return owner;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
};

}  // namespace shelltest
