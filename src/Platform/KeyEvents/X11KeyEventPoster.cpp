/*
 * Turns a paste keystroke into fake key presses and releases on an X connection. Key symbols are
 * chosen first, then translated to the key codes of the current keyboard map, and only when each
 * one has a code are events sent. The connection's lock is held from the lookup to the last event.
 */
#include "Platform/KeyEvents/X11KeyEventPoster.h"

#include <QList>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kInsert = 0xff63;
constexpr xcb_keysym_t kLowerV = 0x0076;

// Takes the first key code that carries the symbol; 0 means that no key does. The list is ours to
// free.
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
    // The reply stays in xcb's own cache, so it must not be freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_.raw(), &xcb_test_id);
    return extension && extension->present;
}

bool X11KeyEventPoster::postPasteShortcut(PasteKeystroke keystroke) {
    if (!isAvailable()) {
        return false;
    }
    QList<xcb_keysym_t> modifiers;
    xcb_keysym_t key = kLowerV;
    switch (keystroke) {
    case PasteKeystroke::controlV:
        modifiers = {kControlL};
        break;
    case PasteKeystroke::shiftInsert:
        modifiers = {kShiftL};
        key = kInsert;
        break;
    case PasteKeystroke::controlShiftV:
        modifiers = {kControlL, kShiftL};
        break;
    }
    // Taken only now because isAvailable() locks and releases the same mutex itself.
    QMutexLocker lock(&x_.lock());
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x_.raw());
    if (!symbols) {
        return false;
    }
    QList<xcb_keycode_t> modifierCodes;
    for (const xcb_keysym_t modifier : std::as_const(modifiers)) {
        modifierCodes.append(keycodeFor(symbols, modifier));
    }
    const xcb_keycode_t code = keycodeFor(symbols, key);
    xcb_key_symbols_free(symbols);
    // Checked before the first press, so a missing key cannot leave a modifier held down.
    if (code == 0 || modifierCodes.contains(xcb_keycode_t(0))) {
        return false;
    }
    const auto post = [this](uint8_t type, xcb_keycode_t keycode) {
        xcb_test_fake_input(x_.raw(), type, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    };
    for (const xcb_keycode_t modifier : std::as_const(modifierCodes)) {
        post(XCB_KEY_PRESS, modifier);
    }
    post(XCB_KEY_PRESS, code);
    post(XCB_KEY_RELEASE, code);
    // Released in reverse: Control+Shift+V presses Control, Shift, V and lets go of V, Shift,
    // Control.
    for (qsizetype i = modifierCodes.size() - 1; i >= 0; --i) {
        post(XCB_KEY_RELEASE, modifierCodes[i]);
    }
    // A round trip, so the events have reached the server when we return.
    std::free(xcb_get_input_focus_reply(x_.raw(), xcb_get_input_focus(x_.raw()), nullptr));
    return !xcb_connection_has_error(x_.raw());
}
