#include "support/OtherKeyClient.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace pelutest {

OtherKeyClient::OtherKeyClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (connected()) {
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
}

OtherKeyClient::~OtherKeyClient() {
    if (symbols_) {
        xcb_key_symbols_free(symbols_);
    }
    xcb_disconnect(connection_);
}

bool OtherKeyClient::connected() const { return !xcb_connection_has_error(connection_); }

int OtherKeyClient::grab(std::uint32_t keysym, std::uint16_t modifiers) {
    if (!symbols_) {
        return -1;
    }
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
    if (!codes) {
        return -1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC));
    free(codes);
    const int code = error ? error->error_code : 0;
    free(error);
    return code;
}

}  // namespace pelutest
