/*
 * Grabs key combinations on the X root window and reports their presses as pressed(). grab() turns
 * a combination into keycodes and a modifier mask, asks the server for each lock-key variant and
 * records the entry in grabs_ only if all requests succeed. The constructor installs a native
 * event filter on the application; that filter matches incoming key presses against grabs_ and
 * drops auto-repeats, using the key, times and release flag remembered from earlier events. The
 * application object must exist before construction.
 */
#include "Platform/Hotkeys/X11HotkeyBackend.h"

#include "Base/Logging.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

PELU_LOGGING_CATEGORY(lcHotkeys, "hotkeys")

namespace {
struct KeyMapEntry {
    int qtKey;
    uint32_t keysym;
};

// Keys whose keysym cannot be computed from the Qt code. Return and Enter are separate entries
// because Qt reports the keypad key as Key_Enter. A key missing both here and from the ranges in
// keysymForKey() cannot be grabbed.
constexpr KeyMapEntry kSpecialKeys[] = {
    {Qt::Key_Space, XK_space},         {Qt::Key_Left, XK_Left},
    {Qt::Key_Right, XK_Right},         {Qt::Key_Up, XK_Up},
    {Qt::Key_Down, XK_Down},           {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},      {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},             {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Delete, XK_Delete},       {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Home, XK_Home},           {Qt::Key_End, XK_End},
    {Qt::Key_PageUp, XK_Prior},        {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Comma, XK_comma},         {Qt::Key_Period, XK_period},
    {Qt::Key_Slash, XK_slash},         {Qt::Key_Semicolon, XK_semicolon},
    {Qt::Key_Apostrophe, XK_apostrophe}, {Qt::Key_BracketLeft, XK_bracketleft},
    {Qt::Key_BracketRight, XK_bracketright}, {Qt::Key_Backslash, XK_backslash},
    {Qt::Key_Minus, XK_minus},         {Qt::Key_Equal, XK_equal},
    {Qt::Key_QuoteLeft, XK_grave},
};

// Added to the server's repeat delay before a press of a key we believe
// held counts as a new press.
constexpr uint32_t kRepeatSlackMs = 250;

// The modifiers that take part in matching; the lock keys are left out so that their state does
// not matter. It must cover each bit that x11Modifiers() can set, or such a grab would never
// match.
constexpr uint16_t kRelevantX11Mask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
}  // namespace

bool X11HotkeyBackend::isAvailable() {
    // nativeInterface() gives null when Qt runs on another platform than xcb.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection();
}

X11HotkeyBackend::X11HotkeyBackend(QObject* parent) : HotkeyBackend(parent) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) {
        // Without a connection no filter is installed, and grab() fails for each combination.
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // The iterator starts at the first screen, so grabs are placed on that screen's root window.
    root_ = xcb_setup_roots_iterator(setup).data->root;
    keySymbols_ = xcb_key_symbols_alloc(connection_);

    // Which modifier bit Num Lock sits on (usually Mod2).
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(keySymbols_, XK_Num_Lock);
    auto* mapping = xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (mapping && numLockCodes) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !numLockMask_; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                // The reply is a table of 8 rows, one per modifier, each with perModifier slots;
                // an unused slot holds 0. With 4 slots per row, Mod2 (row 4) takes indexes 16 to
                // 19, and a match there gives the mask 1 << 4 = 16.
                const xcb_keycode_t code = codes[mod * perModifier + i];
                for (xcb_keycode_t* n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code) {
                        numLockMask_ = uint16_t(1u << mod);
                    }
                }
            }
        }
    }
    free(mapping);
    free(numLockCodes);
    if (!numLockMask_) {
        numLockMask_ = XCB_MOD_MASK_2;
    }
    if (Display* display = x11->display()) {
        unsigned int delay = 0;
        unsigned int interval = 0;
        // If the query fails or reports 0, repeatDelayMs_ keeps its initial value.
        if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval) && delay > 0) {
            repeatDelayMs_ = delay;
        }
    }
    qGuiApp->installNativeEventFilter(this);
}

X11HotkeyBackend::~X11HotkeyBackend() {
    if (qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
    }
    if (connection_) {
        for (const Grab& g : std::as_const(grabs_)) {
            ungrabKeycodes(g);
        }
        xcb_flush(connection_);
    }
    if (keySymbols_) {
        xcb_key_symbols_free(keySymbols_);
    }
}

uint32_t X11HotkeyBackend::keysymForKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // X names an unshifted letter key by its lower-case keysym, while Qt uses the upper-case
        // code. Key_V is 21 after Key_A, and XK_a + 21 is XK_v.
        return XK_a + uint32_t(qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return XK_0 + uint32_t(qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return XK_F1 + uint32_t(qtKey - Qt::Key_F1);
    }
    for (const KeyMapEntry& entry : kSpecialKeys) {
        if (entry.qtKey == qtKey) {
            return entry.keysym;
        }
    }
    return 0;
}

uint16_t X11HotkeyBackend::x11Modifiers(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}

// The server matches a grab's modifiers exactly, so a grab without the lock bits would not fire
// while Num Lock or Caps Lock is on. The indexes 0 to 3 cover the four states of the two locks.
uint16_t X11HotkeyBackend::lockVariants(int index) const {
    switch (index) {
    case 0: return 0;
    case 1: return numLockMask_;
    case 2: return XCB_MOD_MASK_LOCK;
    default: return uint16_t(numLockMask_ | XCB_MOD_MASK_LOCK);
    }
}

QList<uint8_t> X11HotkeyBackend::keycodesFor(const KeyCombination& combination) const {
    QList<uint8_t> result;
    const uint32_t keysym = keysymForKey(combination.key);
    if (!keysym || !keySymbols_) {
        return result;
    }
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(keySymbols_, keysym);
    // One keysym can sit on several physical keys; all of them are collected, without duplicates.
    // The list ends with XCB_NO_SYMBOL.
    for (xcb_keycode_t* c = codes; c && *c != XCB_NO_SYMBOL; ++c) {
        if (!result.contains(*c)) {
            result.append(*c);
        }
    }
    free(codes);
    return result;
}

bool X11HotkeyBackend::grab(const KeyCombination& combination) {
    const QString text = combination.toPortableText();
    if (!connection_) {
        qCWarning(lcHotkeys) << "⚠️ 无法注册全局快捷键（没有 X11 连接）:" << text;
        return false;
    }
    for (const Grab& g : std::as_const(grabs_)) {
        if (g.combination == combination) {
            // Already held by this backend, so one later ungrab() releases it however often it was
            // grabbed.
            return true;
        }
    }
    Grab entry{combination, keycodesFor(combination), x11Modifiers(combination.modifiers)};
    if (entry.keycodes.isEmpty()) {
        qCWarning(lcHotkeys) << "⚠️ 无法注册全局快捷键（键盘上没有这个键）:" << text;
        return false;
    }
    QList<xcb_void_cookie_t> cookies;
    for (uint8_t code : std::as_const(entry.keycodes)) {
        for (int v = 0; v < 4; ++v) {
            // For Super+Shift (64 + 1 = 65) with Num Lock on 16 and Caps Lock on 2, the masks are
            // 65, 81, 67 and 83. All requests are sent before the first check, which avoids
            // waiting for the server after each one.
            cookies.append(xcb_grab_key_checked(connection_, 0, root_, uint16_t(entry.modifiers | lockVariants(v)),
                                                code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool failed = false;
    // No early exit on a failure: each cookie is checked, so that each error is collected and
    // freed.
    for (const xcb_void_cookie_t& cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            failed = true;
            free(error);
        }
    }
    if (failed) {
        // Some variants may have been granted before another was refused. Releasing them all
        // leaves no partial grab, and the server ignores an ungrab of something this client does
        // not hold.
        ungrabKeycodes(entry);
        xcb_flush(connection_);
        qCWarning(lcHotkeys) << "⚠️ 全局快捷键注册失败（可能已被其他程序占用）:" << text;
        return false;
    }
    grabs_.append(entry);
    qCInfo(lcHotkeys) << "✅ 全局快捷键已注册:" << text;
    return true;
}

void X11HotkeyBackend::ungrabKeycodes(const Grab& entry) {
    for (uint8_t code : entry.keycodes) {
        for (int v = 0; v < 4; ++v) {
            xcb_ungrab_key(connection_, code, root_, uint16_t(entry.modifiers | lockVariants(v)));
        }
    }
}

void X11HotkeyBackend::ungrab(const KeyCombination& combination) {
    for (qsizetype i = 0; i < grabs_.size(); ++i) {
        if (grabs_[i].combination == combination) {
            ungrabKeycodes(grabs_[i]);
            // xcb buffers requests; without the flush the key could stay grabbed until something
            // else is sent.
            xcb_flush(connection_);
            grabs_.removeAt(i);
            return;
        }
    }
}

bool X11HotkeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || grabs_.isEmpty()) {
        return false;
    }
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client with SendEvent, so it is cleared before
    // the type is compared.
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    // Whichever of our windows the server reports the key to: the root
    // window of the grab, or a window of ours that holds the focus or a
    // keyboard grab of its own (a menu of the panel).
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (type == XCB_KEY_RELEASE) {
        // Only the release of the key last matched matters for telling repeats apart. Releases are
        // passed on to Qt in any case.
        if (key->detail == heldKeycode_) {
            released_ = true;
            releasedAt_ = key->time;
        }
        return false;
    }
    // With Num Lock on 16, Super+Shift arrives as 81; the mask reduces it to 65, the value stored
    // in the grab.
    const uint16_t state = key->state & kRelevantX11Mask;
    for (const Grab& g : std::as_const(grabs_)) {
        if (g.modifiers == state && g.keycodes.contains(key->detail)) {
            // Must be asked before the held state below is overwritten with this press. That state
            // is updated for repeats too, so the time limit runs from the latest press, not the
            // first.
            const bool repeat = isAutoRepeat(key->detail, key->time);
            heldKeycode_ = key->detail;
            heldSince_ = key->time;
            released_ = false;
            if (repeat) {
                // The repeat is swallowed without a signal, so holding the key neither fires the
                // shortcut again nor types into a window.
                return true;
            }
            // Copied because a slot may call ungrab(), which removes the entry that g refers to.
            // Returning right after the signal also avoids walking a changed list.
            const KeyCombination combination = g.combination;
            Q_EMIT pressed(combination);
            return true;
        }
    }
    return false;
}

bool X11HotkeyBackend::isAutoRepeat(uint8_t keycode, uint32_t time) const {
    if (heldKeycode_ != keycode) {
        return false;
    }
    // The server repeats a held key as a release and a press with one time
    // stamp; with detectable auto-repeat, as presses without releases.
    if (released_) {
        // A release and a press both stamped 5000 are a repeat; a press at 5100 after that release
        // is a new one.
        return time == releasedAt_;
    }
    // No release seen: another client's grab can take it. A press later
    // than the first repeat could come is a new press.
    return time - heldSince_ <= repeatDelayMs_ + kRepeatSlackMs;  // server time wraps
}
