// Plays a window manager that says it keeps _NET_FRAME_EXTENTS and never
// writes them, nor answers _NET_REQUEST_FRAME_EXTENTS (it does not list that).
// It owns WM_S0, frames each window it maps in a frame of its own (a title bar
// of kTop pixels, a border of kSide pixels elsewhere), honours the window's
// gravity on moves, tells the window where it stands after each, and answers
// _NET_ACTIVE_WINDOW. It announces itself through _NET_SUPPORTING_WM_CHECK
// once it manages windows.
//
// Options:
//   --no-frame           maps windows where they ask, in no frame of its own.
//   --extents L,R,T,B    before it maps a window, another client (a second
//                        connection of this program) sets these values as
//                        the window's _NET_FRAME_EXTENTS.
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Takes over the root window's map and configure requests and carries them out itself, one event
// at a time, in the loop at the end of main(). A map request leads to manage(), which records the
// window in `clients`; configure() and activate() look it up there, and release() takes it out
// once it is unmapped or destroyed. With frames, the window sits inside a larger one, so moves go
// to the frame and the window is told its root position by a sent event. The root must be claimed
// before anything is announced, and "ready" is printed only after that.
constexpr int kSide = 4;
constexpr int kTop = 24;

// The manager's own connection. main() sets it and `screen` before it calls the functions that use
// them.
xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
bool framing = true;

// Waits for the server's answer, and creates the atom if the server has none of that name yet.
// Without an answer the result is XCB_ATOM_NONE. The connection is a parameter because the second
// client looks up atoms too.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(connection,
                                        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// A window this manager has taken in: the frame it stands in (none without
// frames) and whether it moves by its own corner (static gravity) or by the
// frame's.
struct Client {
    xcb_window_t frame = XCB_WINDOW_NONE;
    bool staticGravity = false;
};
// Keyed by the program's window, not by its frame. An entry lasts from manage() to release(), so
// events about other windows, the frames among them, find nothing here.
std::map<xcb_window_t, Client> clients;

bool hasStaticGravity(xcb_window_t window) {
    xcb_size_hints_t hints{};
    // A window without size hints, or one already gone, counts as not static.
    if (!xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, window), &hints, nullptr)) {
        return false;
    }
    // The gravity field means something only when its flag is set.
    return (hints.flags & XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY) && hints.win_gravity == XCB_GRAVITY_STATIC;
}

void setWmState(xcb_window_t window, uint32_t state) {
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    // WM_STATE holds two values, the state and an icon window; there is no icon here. The
    // property's type is the same atom as its name.
    const uint32_t values[] = {state, XCB_WINDOW_NONE};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, values);
}

// Tells a framed window where it stands on the root, as ICCCM asks after a
// move of its frame.
void tellWhere(xcb_window_t window) {
    // The geometry gives the size, but its position is relative to the frame. The root position
    // comes from translating the window's own corner: in a frame at 100,100 the geometry says 4,24
    // and the translation 104,124.
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    auto* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
    if (geometry && origin) {
        xcb_configure_notify_event_t event{};
        event.response_type = XCB_CONFIGURE_NOTIFY;
        event.event = window;
        event.window = window;
        event.x = origin->dst_x;
        event.y = origin->dst_y;
        event.width = geometry->width;
        event.height = geometry->height;
        event.border_width = geometry->border_width;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    }
    // Either reply may be null when the window has gone; free() accepts that.
    std::free(geometry);
    std::free(origin);
}

// The server keeps no order between requests of two connections. The focus query serves only as a
// round trip: its answer on `other` shows that the property change sent before it has been
// processed.
void setExtentsAsAnotherClient(xcb_connection_t* other, xcb_window_t window, const std::vector<uint32_t>& values) {
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, atom(other, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                        32, uint32_t(values.size()), values.data());
    // Set on the server before this manager maps the window.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
}

void manage(xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    // The window may have been destroyed between its request and this call.
    if (!geometry) {
        return;
    }
    Client client;
    client.staticGravity = hasStaticGravity(window);
    if (framing) {
        // The frame's corner is chosen so that the right corner lands where the window asked. For
        // a request at 100,100, static gravity puts the frame at 96,76 and so the window's own
        // corner at 100,100; otherwise the frame stands at 100,100 and the window at 104,124.
        const int x = client.staticGravity ? geometry->x - kSide : geometry->x;
        const int y = client.staticGravity ? geometry->y - kTop : geometry->y;
        client.frame = xcb_generate_id(c);
        // The values must follow the order of the mask bits: background first, then events. Once
        // reparented, the window is a child of the frame and no longer of the root, so the frame
        // needs the same event selection for its requests and its unmapping to reach the loop.
        const uint32_t values[] = {0x505a78u,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        // A window of 800 by 500 gets a frame of 808 by 528: a side border left and right, the
        // title bar above and a border below.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, client.frame, screen->root, int16_t(x), int16_t(y),
                          uint16_t(geometry->width + 2 * kSide), uint16_t(geometry->height + kTop + kSide), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        // Should this program end, the server puts windows of the save set back on the root
        // instead of destroying them with the frames.
        xcb_change_save_set(c, XCB_SET_MODE_INSERT, window);
        // The window is still unmapped, since its map request was redirected here. Reparenting it
        // therefore raises no unmap event, which release() would take for a withdrawal.
        xcb_reparent_window(c, window, client.frame, kSide, kTop);
        xcb_map_window(c, window);
        // The frame comes last, so that it appears with its content already in place.
        xcb_map_window(c, client.frame);
    } else {
        xcb_map_window(c, window);
    }
    std::free(geometry);
    clients[window] = client;
    setWmState(window, XCB_ICCCM_WM_STATE_NORMAL);
    if (framing) {
        tellWhere(window);
    }
}

// The window has withdrawn: it goes back to the root, where it stood.
void release(xcb_window_t window) {
    const auto found = clients.find(window);
    // Reached also for frames, and a second time for a window that is unmapped and then destroyed;
    // the missing entry ends those calls.
    if (found == clients.end()) {
        return;
    }
    if (const xcb_window_t frame = found->second.frame; frame != XCB_WINDOW_NONE) {
        // Asked while the window is still in its frame, for the root position it should keep.
        auto* origin =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
        xcb_unmap_window(c, frame);
        // No answer means the window itself is destroyed and there is nothing to put back.
        if (origin) {
            xcb_reparent_window(c, window, screen->root, origin->dst_x, origin->dst_y);
        }
        std::free(origin);
        xcb_change_save_set(c, XCB_SET_MODE_DELETE, window);
        // Only after the reparenting: destroying a frame destroys the windows still inside it.
        xcb_destroy_window(c, frame);
    }
    clients.erase(found);
    xcb_delete_property(c, window, atom(c, "WM_STATE"));
}

void configure(const xcb_configure_request_event_t* request) {
    const auto found = clients.find(request->window);
    if (found == clients.end() || found->second.frame == XCB_WINDOW_NONE) {
        // Not framed: as it asks.
        uint32_t values[7];
        // The server reads one value for each bit set in the mask, from the lowest bit up, so
        // these tests must stay in this order. A request for x and width alone fills values[0] and
        // values[1]. There are seven possible bits, hence seven slots.
        int n = 0;
        const uint16_t mask = request->value_mask;
        // Widened with its sign, so that a negative position stays negative.
        if (mask & XCB_CONFIG_WINDOW_X) values[n++] = uint32_t(int32_t(request->x));
        if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = uint32_t(int32_t(request->y));
        if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = request->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = request->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = request->border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = request->sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = request->stack_mode;
        xcb_configure_window(c, request->window, mask, values);
        return;
    }
    const Client& client = found->second;
    // The position is kept by the frame and the size by the window inside, so both are read; what
    // the request leaves out keeps its present value.
    auto* frame = xcb_get_geometry_reply(c, xcb_get_geometry(c, client.frame), nullptr);
    auto* inner = xcb_get_geometry_reply(c, xcb_get_geometry(c, request->window), nullptr);
    if (frame && inner) {
        int x = frame->x;
        int y = frame->y;
        int width = inner->width;
        int height = inner->height;
        if (request->value_mask & XCB_CONFIG_WINDOW_X) {
            // As in manage(): a static window that asks for x 200 gets its frame at 196, any other
            // at 200.
            x = client.staticGravity ? request->x - kSide : request->x;
        }
        if (request->value_mask & XCB_CONFIG_WINDOW_Y) {
            y = client.staticGravity ? request->y - kTop : request->y;
        }
        if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH) {
            width = request->width;
        }
        if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT) {
            height = request->height;
        }
        const uint32_t outer[] = {uint32_t(x), uint32_t(y), uint32_t(width + 2 * kSide),
                                  uint32_t(height + kTop + kSide)};
        xcb_configure_window(c, client.frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             outer);
        // Size only: the window's place inside the frame stays at kSide, kTop.
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(c, request->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        // Stacking on the root is between frames, so the frame is raised and not the window in it.
        if (request->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) {
            const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c, client.frame, XCB_CONFIG_WINDOW_STACK_MODE, above);
        }
        // After both changes, so that it reports the final place and size. A move of the frame
        // leaves the window's position in its parent as it was, so the server itself would not
        // tell the window.
        tellWhere(request->window);
    }
    std::free(frame);
    std::free(inner);
}

void activate(xcb_window_t window) {
    const auto found = clients.find(window);
    if (found == clients.end()) {
        return;
    }
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    // What is raised is the child of the root: the frame if there is one, else the window. The
    // focus goes to the window itself in both cases.
    xcb_configure_window(c, found->second.frame != XCB_WINDOW_NONE ? found->second.frame : window,
                         XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32,
                        1, &window);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> extents;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--no-frame") {
            framing = false;
        } else if (argument == "--extents" && i + 1 < argc) {
            // strtok cuts the argument up in place, and ++i skips it in the outer loop. "5,6,30,7"
            // becomes the four values 5, 6, 30 and 7.
            for (char* part = std::strtok(argv[++i], ","); part; part = std::strtok(nullptr, ",")) {
                extents.push_back(uint32_t(std::strtoul(part, nullptr, 10)));
            }
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so the error state is what tells.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Null unless extents were given; the map request below uses that as its test.
    xcb_connection_t* other = extents.empty() ? nullptr : xcb_connect(nullptr, nullptr);
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The server lets one client at a time select redirection on a window. The checked request
    // waits for the verdict, so a running manager is noticed before this one claims anything.
    const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, rootMask))) {
        std::free(error);
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }

    // Its own window, for the selection and the EWMH check.
    const xcb_window_t check = xcb_generate_id(c);
    // One pixel outside the screen and never mapped; it exists to own the selection and carry
    // properties.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t selection = atom(c, "WM_S0");
    xcb_set_selection_owner(c, check, selection, XCB_CURRENT_TIME);
    // ICCCM's announcement of a new selection owner, sent to whoever listens for structure events
    // on the root.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = atom(c, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = check;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));

    const xcb_atom_t supported[] = {atom(c, "_NET_SUPPORTED"), atom(c, "_NET_SUPPORTING_WM_CHECK"),
                                    atom(c, "_NET_FRAME_EXTENTS"), atom(c, "_NET_ACTIVE_WINDOW"),
                                    atom(c, "_NET_WM_NAME")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        sizeof supported / sizeof supported[0], supported);
    const char name[] = "stand-in";
    // The length leaves out the closing NUL, as the property carries its own length.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        sizeof name - 1, name);
    const xcb_atom_t checkAtom = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // The check window points to itself, so a client that follows the root's property can verify
    // that the window it names is alive.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    // Last: from here on it manages windows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
    // Requests wait in xcb's buffer, so they are sent before "ready" is.
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    // Null means the connection is broken, which ends the program.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by a client, such as the _NET_ACTIVE_WINDOW message;
        // without the mask they would match no case.
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST: {
            const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event);
            // A window already taken in must not get a second frame, so it is only mapped again.
            if (const auto found = clients.find(request->window); found != clients.end()) {
                xcb_map_window(c, request->window);
                if (found->second.frame != XCB_WINDOW_NONE) {
                    xcb_map_window(c, found->second.frame);
                }
                // Leaves the switch, not the loop, so the event is still freed below.
                break;
            }
            if (other) {
                setExtentsAsAnotherClient(other, request->window, extents);
            }
            manage(request->window);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
            configure(reinterpret_cast<xcb_configure_request_event_t*>(event));
            break;
        case XCB_UNMAP_NOTIFY:
            release(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            release(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == activeWindow) {
                activate(message->window);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
        xcb_flush(c);
    }
    return 0;
}
