// Key grabs on a real X server: a combination another client holds is
// refused with a warning and reported as a failure.
#include "Platform/Hotkeys/X11HotkeyBackend.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

QList<QString>* warnings = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (warnings && type == QtWarningMsg) {
        warnings->append(message);
    }
}

TEST(HotkeyGrabX11, AKeyHeldByAnotherClientIsAWarningNotASuccess) {
    ASSERT_TRUE(X11HotkeyBackend::isAvailable());
    // Another client takes Super+Shift+V first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_v);
    ASSERT_NE(codes, nullptr);
    const uint16_t modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    ASSERT_EQ(xcb_request_check(other, xcb_grab_key_checked(other, 1, root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC)),
              nullptr);

    QList<QString> seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        X11HotkeyBackend backend;
        EXPECT_FALSE(backend.grab(KeyCombination(Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier)));
        // A free combination works.
        EXPECT_TRUE(backend.grab(KeyCombination(Qt::Key_P, Qt::MetaModifier | Qt::AltModifier)));
    }
    qInstallMessageHandler(previous);
    warnings = nullptr;
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().contains(QStringLiteral("全局快捷键注册失败")));

    free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(other);
}

}  // namespace
