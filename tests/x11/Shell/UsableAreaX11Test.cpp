// The part of the screen our windows may take, as the grid asks for it at
// every key: what it is made of (the desktop's work area, else the docks'
// struts) is kept between looks, so a look costs one round trip however many
// windows the desktop has, and still the look right after a change (a dock
// shown, its strut moved, the dock hidden or gone, a work area written, a
// desktop switched) sees it. The round trips are counted by the X server.
#include "Platform/Windows/DisplayServer.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Shell/DesktopProbe.h"
#include "x11/Shell/OtherClient.h"
#include "x11/Shell/RoundTripCounter.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using pelutest::waitUntil;
using shelltest::OtherClient;

// Rectangles as a person reads them in a failure.
void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height(); }

namespace {

// Looks counted at once: a grid with a key held down asks as often.
constexpr int kLooks = 50;

QRect usableArea() { return DisplayServer::usableArea(QGuiApplication::primaryScreen()); }
QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

// The answers the server sent to this process during `looks` looks: with
// nothing read again, one round trip each.
int roundTripsOf(int looks, QRect* seen = nullptr) {
    shelltest::RoundTripCounter counter;
    EXPECT_TRUE(counter.start()) << "the X server records nothing";
    for (int i = 0; i < looks; ++i) {
        const QRect area = usableArea();
        if (seen && i == 0) {
            *seen = area;
        }
    }
    return counter.stop();
}

// Whether the look after a change must read the desktop again.
enum class Look { readsAgain, keeps };

// One change the desktop goes through, what it leaves free, and whether
// that can be known without reading again.
struct Step {
    const char* what;
    std::function<void()> change;
    QMargins taken;
    Look look = Look::readsAgain;
};

// Makes each change, then looks at once: that look must see it, at one round
// trip where nothing that counts changed, and the looks after it cost one
// round trip each.
void runSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QRect expected = screen().marginsRemoved(step.taken);
        QRect seen;
        const int firstLook = roundTripsOf(1, &seen);
        EXPECT_EQ(seen, expected);
        if (step.look == Look::keeps) {
            EXPECT_EQ(firstLook, 1) << "read again for a change that leaves the area as it was";
        }
        EXPECT_EQ(roundTripsOf(kLooks, &seen), kLooks);
        EXPECT_EQ(seen, expected);
    }
}

struct UsableAreaX11 : ::testing::Test {
    pelutest::BackgroundProgram windowManager;
    OtherClient other;

    void TearDown() override { windowManager.stop(); }

    // A bar that reserves `height` pixels along the top (or bottom) edge.
    static QList<quint32> partialStrut(bool top, int height) {
        const auto width = quint32(screen().width() - 1);
        return top ? QList<quint32>{0, 0, quint32(height), 0, 0, 0, 0, 0, 0, width, 0, 0}
                   : QList<quint32>{0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, 0, width};
    }
};

// twm keeps no work area: the docks' struts are read, for a bar that is not
// managed (awesome's own) as for a dock in a frame of the window manager's.
TEST_F(UsableAreaX11, WithoutAWorkAreaEachLookSeesTheDocksAsTheyAreAtOneRoundTrip) {
    ASSERT_TRUE(pelutest::startTwm(windowManager));
    // What a window manager before it left goes with it.
    other.deleteProperty(other.root(), "_NET_WORKAREA");
    other.sync();
    // Whatever the window manager's start still does to the desktop is
    // read as it comes; the table starts once that has ended.
    ASSERT_TRUE(waitUntil([] { return roundTripsOf(kLooks) == kLooks; }));
    const int width = screen().width();
    const xcb_window_t bar = other.createWindow(QRect(0, 0, width, 60), true);
    xcb_window_t dock = XCB_WINDOW_NONE;
    xcb_window_t note = XCB_WINDOW_NONE;
    QWidget ownNote(nullptr, Qt::ToolTip);
    runSteps({
        {"no dock", [] {}, {}},
        {"a bar is shown",
         [&] {
             other.setCardinals(bar, "_NET_WM_STRUT_PARTIAL", partialStrut(true, 40));
             other.map(bar);
             other.sync();
         },
         QMargins(0, 40, 0, 0)},
        {"its strut grows",
         [&] {
             other.setCardinals(bar, "_NET_WM_STRUT_PARTIAL", partialStrut(true, 60));
             other.sync();
         },
         QMargins(0, 60, 0, 0)},
        {"it adds an old-style strut, which the partial one hides",
         [&] {
             other.setCardinals(bar, "_NET_WM_STRUT", {0, 0, 30, 0});
             other.sync();
         },
         QMargins(0, 60, 0, 0)},
        {"it drops the partial strut",
         [&] {
             other.deleteProperty(bar, "_NET_WM_STRUT_PARTIAL");
             other.sync();
         },
         QMargins(0, 30, 0, 0)},
        {"it is hidden",
         [&] {
             other.unmap(bar);
             other.sync();
         },
         {}},
        {"it is shown again",
         [&] {
             other.map(bar);
             other.sync();
         },
         QMargins(0, 30, 0, 0)},
        // A menu, a tooltip or a note of another program's: once read, it is
        // known to reserve nothing.
        {"a window without a strut is shown",
         [&] {
             note = other.createWindow(QRect(100, 100, 200, 100), true);
             other.map(note);
             other.sync();
         },
         QMargins(0, 30, 0, 0)},
        {"it is hidden",
         [&] {
             other.unmap(note);
             other.sync();
         },
         QMargins(0, 30, 0, 0), Look::keeps},
        {"it is shown again",
         [&] {
             other.map(note);
             other.sync();
         },
         QMargins(0, 30, 0, 0), Look::keeps},
        {"it goes",
         [&] {
             other.destroy(note);
             other.sync();
         },
         QMargins(0, 30, 0, 0), Look::keeps},
        {"a note of our own is shown",
         [&] {
             ownNote.setGeometry(100, 300, 200, 100);
             ownNote.show();
             ASSERT_TRUE(waitUntil([&] { return other.viewable(xcb_window_t(ownNote.windowHandle()->winId())); }));
         },
         QMargins(0, 30, 0, 0), Look::keeps},
        {"it is hidden",
         [&] {
             ownNote.hide();
             ASSERT_TRUE(waitUntil([&] { return !other.viewable(xcb_window_t(ownNote.windowHandle()->winId())); }));
         },
         QMargins(0, 30, 0, 0), Look::keeps},
        {"a managed dock is shown along the bottom",
         [&] {
             dock = other.createWindow(QRect(0, screen().height() - 50, width, 50), false);
             other.setAtom(dock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
             other.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", partialStrut(false, 50));
             other.map(dock);
             // twm frames it and shows the frame in its own time.
             ASSERT_TRUE(
                 waitUntil([&] { return other.parentOf(dock) != other.root() && other.viewable(dock); }));
         },
         QMargins(0, 30, 0, 50)},
        {"the managed dock's strut shrinks",
         [&] {
             other.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", partialStrut(false, 20));
             other.sync();
         },
         QMargins(0, 30, 0, 20)},
        {"the managed dock goes",
         [&] {
             other.destroy(dock);
             other.sync();
         },
         QMargins(0, 30, 0, 0)},
        {"the bar goes",
         [&] {
             other.destroy(bar);
             other.sync();
         },
         {}},
    });
}

// Openbox keeps a work area for each desktop: it is read once and again only
// when it or the current desktop changes.
TEST_F(UsableAreaX11, WithAWorkAreaEachLookSeesItAsItIsAtOneRoundTrip) {
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    shelltest::DesktopProbe desktop;
    ASSERT_FALSE(desktop.rootCardinals("_NET_WORKAREA").isEmpty());
    ASSERT_GE(desktop.rootCardinals("_NET_NUMBER_OF_DESKTOPS").value(0), 2u);
    const auto width = quint32(screen().width());
    const auto height = quint32(screen().height());
    const auto currentDesktopIs = [&](quint32 wanted) {
        return waitUntil([&] { return desktop.rootCardinals("_NET_CURRENT_DESKTOP").value(0) == wanted; });
    };
    runSteps({
        {"the window manager's own", [] {}, {}},
        {"another program writes one for each desktop",
         [&] {
             other.setCardinals(other.root(), "_NET_WORKAREA",
                                {0, 40, width, height - 40, 0, 0, width - 80, height, 0, 0, width, height, 0, 0,
                                 width, height});
             other.sync();
         },
         QMargins(0, 40, 0, 0)},
        {"a window without a strut is shown",
         [&] {
             other.map(other.createWindow(QRect(100, 100, 200, 100), true));
             other.sync();
         },
         QMargins(0, 40, 0, 0), Look::keeps},
        {"the second desktop is shown",
         [&] {
             ASSERT_TRUE(pelutest::xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")}));
             ASSERT_TRUE(currentDesktopIs(1));
         },
         QMargins(0, 0, 80, 0)},
        {"the first desktop is shown again",
         [&] {
             ASSERT_TRUE(pelutest::xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")}));
             ASSERT_TRUE(currentDesktopIs(0));
         },
         QMargins(0, 40, 0, 0)},
    });
}

}  // namespace
