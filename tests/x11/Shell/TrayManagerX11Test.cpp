// The colours a tray manager asks for are followed when the manager is a
// new tray that the X server gave the numbers of the one before: a tray
// started again right after it quit (trayer, stalonetray) owns the tray
// selection with a window of the same number, which is a new window all the
// same.
#include "Platform/Tray/X11TrayPanel.h"
#include "support/TestEnvironment.h"
#include "x11/Shell/OtherClient.h"

#include <QColor>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <optional>

using pelutest::waitUntil;

namespace {

// A tray manager of the test's own: a window that owns the tray selection of
// the first screen and carries the colours.
class TrayManagerStandIn {
public:
    // Makes the window `window` (a new number when none) and takes the
    // selection with it.
    xcb_window_t manage(xcb_window_t window = XCB_WINDOW_NONE) {
        xcb_connection_t* c = x_.connection();
        if (window == XCB_WINDOW_NONE) {
            window = xcb_generate_id(c);
        }
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, window, selection_, XCB_CURRENT_TIME);
        return window;
    }
    void quit(xcb_window_t window) { xcb_destroy_window(x_.connection(), window); }
    // Normal, error, warning and success colours, as 16-bit channels.
    void askFor(xcb_window_t window, const QColor& normal) {
        x_.setCardinals(window, "_NET_SYSTEM_TRAY_COLORS",
                        {quint32(normal.red() * 257), quint32(normal.green() * 257), quint32(normal.blue() * 257),
                         0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0});
    }
    // Sends what was asked so far at once.
    void send() { xcb_flush(x_.connection()); }

private:
    shelltest::OtherClient x_;
    // Looked up before: a lookup waits for the server, which would send
    // what was asked before it on its own.
    const xcb_atom_t selection_ = x_.atom("_NET_SYSTEM_TRAY_S0");
};

bool inkBecomes(const X11TrayPanel& panel, const std::optional<QColor>& ink) {
    return waitUntil([&] { return panel.look().hostInk == ink; });
}

TEST(TrayManagerX11, ATrayStartedAgainUnderTheSameWindowNumberIsFollowed) {
    TrayManagerStandIn tray;
    const xcb_window_t first = tray.manage();
    tray.askFor(first, QColor(0xff, 0xd7, 0x00));
    tray.send();
    X11TrayPanel panel;
    ASSERT_TRUE(inkBecomes(panel, QColor(0xff, 0xd7, 0x00)));
    tray.askFor(first, QColor(0x80, 0xc0, 0xff));
    tray.send();
    ASSERT_TRUE(inkBecomes(panel, QColor(0x80, 0xc0, 0xff)));

    // The tray quits and its successor comes up with the same number, both
    // told to us at once; the new one asks for nothing yet.
    tray.quit(first);
    const xcb_window_t second = tray.manage(first);
    tray.send();
    ASSERT_TRUE(inkBecomes(panel, std::nullopt));

    tray.askFor(second, QColor(0x10, 0x40, 0xa0));
    tray.send();
    EXPECT_TRUE(inkBecomes(panel, QColor(0x10, 0x40, 0xa0)))
        << "the new tray's colours never reached us; ink "
        << (panel.look().hostInk ? panel.look().hostInk->name().toStdString() : "none");
}

}  // namespace
