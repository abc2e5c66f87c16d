/*
 * Opens a second X connection and, over it, creates, changes and inspects windows. Requests that
 * expect no answer wait in the connection's buffer: mapping, unmapping and destroying flush it
 * themselves, while creating a window and changing or deleting a property leave that to a later
 * flush or to a call that waits for a reply. The server keeps order only within one connection, so
 * call `sync()` before looking at the effect through Qt's.
 */
#pragma once

#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace shelltest {

// A client of the test's own, apart from Qt's connection: it makes windows
// as another program does and looks at the frames the window manager gave.
class OtherClient {
public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr)) { screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data; }
    // Its windows go with the connection.
    ~OtherClient() { xcb_disconnect(c_); }
    // A copy would disconnect the same connection a second time.
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    xcb_window_t root() const { return screen_->root; }

    xcb_window_t createWindow(const QRect& r, bool overrideRedirect) {
        const xcb_window_t window = xcb_generate_id(c_);
        // The values must stand in the order of their mask bits, lowest first: back pixel, then
        // override redirect.
        const uint32_t values[] = {screen_->white_pixel, overrideRedirect ? 1u : 0u};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return window;
    }
    // `atom()` waits for its reply before the change is queued, so the change itself is still
    // unsent on return.
    void setCardinals(xcb_window_t window, const char* name, const QList<quint32>& values) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.constData());
    }
    void setAtom(xcb_window_t window, const char* name, const char* value) {
        const xcb_atom_t v = atom(value);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_ATOM, 32, 1, &v);
    }
    void map(xcb_window_t window) {
        xcb_map_window(c_, window);
        xcb_flush(c_);
    }
    void unmap(xcb_window_t window) {
        xcb_unmap_window(c_, window);
        xcb_flush(c_);
    }
    void destroy(xcb_window_t window) {
        xcb_destroy_window(c_, window);
        xcb_flush(c_);
    }

    void deleteProperty(xcb_window_t window, const char* name) {
        xcb_delete_property(c_, window, atom(name));
    }
    // Returns once the server has done all that was asked before.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // None for the root, and also when the query fails, as for a destroyed window.
    xcb_window_t parentOf(xcb_window_t window) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return parent;
    }
    // Viewable asks more than mapped: a mapped window inside an unmapped frame gives false.
    bool viewable(xcb_window_t window) {
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return result;
    }
    // The whole frame around `window`: its ancestor just below the root,
    // border included.
    std::optional<QRect> topLevelFrame(xcb_window_t window) {
        xcb_window_t top = window;
        // With window in frame in root, `top` moves once, to the frame; a window directly below
        // the root stays its own top.
        for (xcb_window_t parent = parentOf(top); parent != XCB_WINDOW_NONE && parent != root();
             parent = parentOf(top)) {
            top = parent;
        }
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, top), nullptr);
        std::optional<QRect> frame;
        if (g) {
            // X gives the size without the border but the position of its outer corner: 400x300 at
            // (10, 20) with border 2 becomes 404x304 at (10, 20).
            frame = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        }
        std::free(g);
        return frame;
    }

    // For what the calls above do not ask.
    xcb_connection_t* connection() const { return c_; }
    xcb_atom_t atom(const char* name) {
        // The 0 has the server create a name it doesn't know yet.
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

private:
    xcb_connection_t* c_;
    // Points into the connection's setup data, so it is valid only until the disconnect.
    xcb_screen_t* screen_;
};

}  // namespace shelltest
