/*
 * Grabs a key as a second X client, over a connection of its own. The constructor loads the key
 * symbols that grab needs, so a failed connection leaves symbols_ empty and grab answers -1.
 */
#include "support/OtherKeyClient.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace pelutest {

OtherKeyClient::OtherKeyClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (connected()) {
        symbols_.reset(xcb_key_symbols_alloc(connection_.get()));
    }
}

bool OtherKeyClient::connected() const { return !xcb_connection_has_error(connection_.get()); }

int OtherKeyClient::grab(std::uint32_t keysym, std::uint16_t modifiers) {
    if (!symbols_) {
        return -1;
    }
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_.get(), keysym);
    if (!codes) {
        return -1;
    }
    xcb_connection_t* c = connection_.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The checked request waits for the server's answer, so a refusal, such as for a combination
    // another client holds, comes back here.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    free(codes);
    const int code = error ? error->error_code : 0;
    free(error);
    return code;
}

}  // namespace pelutest
