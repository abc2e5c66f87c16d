/*
 * Finds where a tray host's bar lies on an X11 screen and which windows cover it. hostArea()
 * searches down from the root for windows of the same client as the given one, and coversOver()
 * takes a top-level window and an area and looks at what is stacked above it. Requests for many
 * windows are sent together before the first reply is read, which saves a round trip for each.
 * Windows may vanish at any moment, so each reply can be null, and each one received is freed
 * here.
 */
#include "Platform/Tray/TrayBarWindows.h"

#include <cstdlib>
#include <cstring>

namespace TrayBarWindows {

namespace {
// How deep below the root a host's windows are looked for: a frame, the
// panel, the socket a plug-in sits in, the plug-in.
constexpr int kSearchDepth = 5;

// Creates the atom if the server does not know it yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The replies to GetWindowAttributes for many windows, asked all at once.
QList<xcb_get_window_attributes_reply_t*> attributesOf(xcb_connection_t* c, const QList<xcb_window_t>& windows) {
    QList<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) {
        cookies.append(xcb_get_window_attributes(c, window));
    }
    // Keeps one entry per window in the same order, null where the request failed, so callers can
    // match by index. The caller frees the entries.
    QList<xcb_get_window_attributes_reply_t*> replies;
    replies.reserve(windows.size());
    for (const auto& cookie : cookies) {
        replies.append(xcb_get_window_attributes_reply(c, cookie, nullptr));
    }
    return replies;
}

// The window's children, bottom-most first.
QList<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window) {
    QList<xcb_window_t> children;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
        const xcb_window_t* list = xcb_query_tree_children(tree);
        // Copied before the free, because list points into the reply.
        children = QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return children;
}

// Viewable means that the window and all its ancestors are mapped. Input-only windows are left
// out, as they draw nothing.
bool isShown(const xcb_get_window_attributes_reply_t* attributes) {
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

// Asks for no data at all: the type in the reply already tells whether the property exists.
bool hasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    free(reply);
    return present;
}

bool isDock(xcb_connection_t* c, xcb_window_t window, xcb_atom_t windowType, xcb_atom_t dock) {
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, windowType, XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length comes in bytes and an atom takes four, so 8 bytes are two types. A window may
        // list several, and one match is enough.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i) {
            found = types[i] == dock;
        }
    }
    free(reply);
    return found;
}
}  // namespace

// The window's inside, without its border, in root coordinates. Empty when either request fails,
// for instance because the window is gone.
QRect placeOnRoot(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    auto* origin = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect place;
    if (geometry && origin) {
        place = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    free(geometry);
    free(origin);
    return place;
}

// Climbs from parent to parent until the next one is the root. Gives XCB_WINDOW_NONE when the
// window is itself a child of the root, is the root, or vanishes on the way; the 64 steps bound
// the walk.
xcb_window_t topLevelAbove(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
    xcb_window_t current = window;
    for (int depth = 0; depth < 64; ++depth) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (!tree) {
            return XCB_WINDOW_NONE;
        }
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root) {
            return current == window ? xcb_window_t(XCB_WINDOW_NONE) : current;
        }
        if (parent == XCB_WINDOW_NONE) {
            return XCB_WINDOW_NONE;
        }
        current = parent;
    }
    return XCB_WINDOW_NONE;
}

// Searches level by level for shown windows of the manager's client. A plug-in embedded below a
// top-level window wins over any dock; otherwise the largest dock is taken, and nothing when there
// is neither.
std::optional<HostArea> hostArea(xcb_connection_t* c, xcb_window_t root, xcb_window_t manager) {
    if (manager == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // The server gives each client a range of ids; the windows a client
    // makes share the bits outside the mask.
    const uint32_t mask = xcb_get_setup(c)->resource_id_mask;
    // With a mask of 0x1fffff, window 0x3a00007 gives client 0x3a00000, and 0x3a00123 belongs to
    // the same client.
    const uint32_t client = manager & ~mask;
    struct Node {
        xcb_window_t window;
        xcb_window_t topLevel;
    };
    // Each node carries the child of the root it descends from, since the result names that window
    // and not only the one found.
    QList<Node> level;
    for (xcb_window_t child : childrenOf(c, root)) {
        level.append({child, child});
    }
    QList<Node> owned;
    for (int depth = 0; depth < kSearchDepth && !level.isEmpty(); ++depth) {
        QList<xcb_window_t> windows;
        for (const Node& node : std::as_const(level)) {
            windows.append(node.window);
        }
        const QList<xcb_get_window_attributes_reply_t*> attributes = attributesOf(c, windows);
        QList<Node> inside;
        QList<xcb_query_tree_cookie_t> cookies;
        for (int i = 0; i < level.size(); ++i) {
            // A window that is not shown is dropped with all below it, as nothing inside can be
            // viewable. Only other clients' windows are searched further.
            if (isShown(attributes[i])) {
                if ((level[i].window & ~mask) == client) {
                    owned.append(level[i]);  // what lies inside it is the host's own
                } else {
                    inside.append(level[i]);
                    cookies.append(xcb_query_tree(c, level[i].window));
                }
            }
            free(attributes[i]);
        }
        // inside and cookies run in step, so reply i holds the children of inside[i], which
        // inherit its top-level window.
        level.clear();
        for (int i = 0; i < inside.size(); ++i) {
            auto* tree = xcb_query_tree_reply(c, cookies[i], nullptr);
            if (!tree) {
                continue;
            }
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int k = 0; k < xcb_query_tree_children_length(tree); ++k) {
                level.append({children[k], inside[i].topLevel});
            }
            free(tree);
        }
    }
    const xcb_atom_t windowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t xembedInfo = internAtom(c, "_XEMBED_INFO");
    std::optional<HostArea> largestDock;
    for (const Node& node : std::as_const(owned)) {
        const QRect place = placeOnRoot(c, node.window, root);
        // Also skips windows whose place could not be read, as placeOnRoot() then gives an empty
        // rectangle.
        if (place.width() < 2 || place.height() < 2) {
            continue;
        }
        // A plug-in embedded in another client's panel: the tray itself.
        if (node.window != node.topLevel && hasProperty(c, node.window, xembedInfo)) {
            // Cut to the top-level window, since a child can reach past its parent but is not
            // visible there.
            return HostArea{node.topLevel, place.intersected(placeOnRoot(c, node.topLevel, root))};
        }
        if (isDock(c, node.window, windowType, dock) &&
            (!largestDock || qint64(place.width()) * place.height() >
                                 qint64(largestDock->area.width()) * largestDock->area.height())) {
            largestDock = HostArea{node.topLevel, place};
        }
    }
    return largestDock;
}

QList<Cover> coversOver(xcb_connection_t* c, xcb_window_t root, xcb_window_t topLevel, const QRect& area) {
    const QList<xcb_window_t> children = childrenOf(c, root);
    const qsizetype index = children.indexOf(topLevel);
    // Children come bottom-most first, so those after topLevel are stacked above it. If it is no
    // longer a child of the root, the index is -1 and the list stays empty; mid(0) would have
    // taken every window.
    const QList<xcb_window_t> above = index < 0 ? QList<xcb_window_t>() : children.mid(index + 1);
    const QList<xcb_get_window_attributes_reply_t*> attributes = attributesOf(c, above);
    QList<xcb_window_t> shown;
    QList<xcb_get_geometry_cookie_t> cookies;
    for (int i = 0; i < above.size(); ++i) {
        if (isShown(attributes[i])) {
            shown.append(above[i]);
            cookies.append(xcb_get_geometry(c, above[i]));
        }
        free(attributes[i]);
    }
    QList<Cover> covers;
    for (int i = 0; i < shown.size(); ++i) {
        auto* geometry = xcb_get_geometry_reply(c, cookies[i], nullptr);
        if (!geometry) {
            continue;
        }
        // A child of the root has its place in root coordinates; its border
        // lies around it.
        const int border = geometry->border_width;
        // The reported position is the border's outer corner, while the size leaves the border
        // out. At x = 100 with width 200 and border 2, the window covers 204 columns, 100 to 303.
        const QRect place(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
        free(geometry);
        if (place.intersects(area)) {
            covers.append({shown[i], place});
        }
    }
    return covers;
}

}  // namespace TrayBarWindows
