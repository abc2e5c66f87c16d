#include "Platform/KeyEvents/X11KeyEventPoster.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kLowerV = 0x0076;

xcb_keycode_t keycodeFor(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) {
        return 0;
    }
    const xcb_keycode_t code = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
    std::free(codes);
    return code;
}
}  // namespace

X11KeyEventPoster::X11KeyEventPoster() = default;

bool X11KeyEventPoster::isAvailable() {
    if (!x_.isValid()) {
        return false;
    }
    QMutexLocker lock(&x_.lock());
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_.raw(), &xcb_test_id);
    return extension && extension->present;
}

bool X11KeyEventPoster::postPasteShortcut() {
    if (!isAvailable()) {
        return false;
    }
    QMutexLocker lock(&x_.lock());
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x_.raw());
    if (!symbols) {
        return false;
    }
    const xcb_keycode_t control = keycodeFor(symbols, kControlL);
    const xcb_keycode_t v = keycodeFor(symbols, kLowerV);
    xcb_key_symbols_free(symbols);
    if (control == 0 || v == 0) {
        return false;
    }
    const struct {
        uint8_t type;
        xcb_keycode_t code;
    } sequence[] = {{XCB_KEY_PRESS, control}, {XCB_KEY_PRESS, v}, {XCB_KEY_RELEASE, v}, {XCB_KEY_RELEASE, control}};
    for (const auto& step : sequence) {
        xcb_test_fake_input(x_.raw(), step.type, step.code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    // A round trip, so the events have reached the server when we return.
    std::free(xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus(x_.raw()), nullptr));
    return !xcb_connection_has_error(x_.raw());
}
