// The program's launch hint on a tray at either end of a bar along the top,
// under openbox: trayer with its items at the left end (its own default) and
// at the right end, and tint2 with its tray at the left end. The hint shows,
// inside the screen, under the item.
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/TrayScreen.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

// The shown windows of the process `pid` that no window manager frames (a
// notice, the launch hint) and are at most `maxHeight` high, where the screen
// shows them.
QList<QRect> unframedWindowsOf(qint64 pid, int maxHeight) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
    QList<QRect> found;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    for (int i = 0; tree && pidAtom && i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t window = xcb_query_tree_children(tree)[i];
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        auto* owner = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const bool ours = owner && owner->format == 32 && xcb_get_property_value_length(owner) == 4 &&
                          *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid);
        if (ours && attributes && attributes->override_redirect &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry && geometry->height <= maxHeight) {
            found.append(QRect(geometry->x, geometry->y, geometry->width, geometry->height));
        }
        free(attributes);
        free(owner);
        free(geometry);
    }
    free(tree);
    free(pidAtom);
    xcb_disconnect(c);
    return found;
}

struct Tray {
    const char* name;
    const char* program;
    // trayer's arguments; for tint2, its configuration.
    QStringList arguments;
    QByteArray config;
};

void PrintTo(const Tray& tray, std::ostream* out) { *out << tray.name; }

struct LaunchHintX11 : ::testing::TestWithParam<Tray> {};

TEST_P(LaunchHintX11, ShownUnderTheItemInsideTheScreen) {
    const Tray& tray = GetParam();
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    QStringList arguments = tray.arguments;
    if (!tray.config.isEmpty()) {
        const QString path = QDir(pelutest::isolatedRoot()).filePath(QStringLiteral("tint2rc"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(tray.config) == tray.config.size());
        file.close();
        arguments = {QStringLiteral("-c"), path};
    }
    pelutest::BackgroundProgram bar;
    ASSERT_TRUE(bar.start(QString::fromLatin1(tray.program), arguments));
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60)));

    QTemporaryDir home;
    PeluProcess pelu;
    pelu.useHome(home.path());
    ASSERT_TRUE(pelu.start());
    ASSERT_TRUE(pelu.waitForLog("启动提示"));
    ASSERT_EQ(pelu.count("💬 已展示应用启动提示"), 1) << pelu.log().constData();

    const shelltest::TrayScreen screen;
    std::optional<shelltest::TrayScreen::Embedded> item;
    QList<QRect> hints;
    // The hint stays up for ten seconds, and the item from before it: each
    // is kept as first seen, so that a loaded machine that is slow to look
    // sees each in its time. The bound only catches a hint never shown.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!item) item = screen.embeddedWindowOf(pelu.pid());
            if (hints.size() != 1) hints = unframedWindowsOf(pelu.pid(), 100);
            return item && hints.size() == 1;
        },
        std::chrono::seconds(60)))
        << (item ? "" : "no tray item; ") << hints.size() << " hint windows\n"
        << pelu.log().constData();
    const QRect hint = hints.first();
    const QRect place = item->place;
    EXPECT_TRUE(screen.screenRect().contains(hint))
        << hint.x() << "," << hint.y() << " " << hint.width() << "x" << hint.height();
    // Under the item; the tray may have moved it by a pixel or two as it
    // settled its bar after the hint was placed.
    EXPECT_GT(hint.top(), place.center().y());
    EXPECT_TRUE(hint.left() <= place.center().x() && place.center().x() <= hint.right())
        << "item at x=" << place.x() << ".." << place.right() << ", hint at x=" << hint.x() << ".." << hint.right();
    EXPECT_EQ(pelu.count("启动提示未显示"), 0);
}

const QByteArray tint2AtTheLeftEnd =
    "panel_items = ST\n"
    "panel_position = top center horizontal\n"
    "panel_size = 100% 30\n"
    "systray_padding = 0 4 2\n"
    "systray_icon_size = 22\n";

INSTANTIATE_TEST_SUITE_P(
    Trays, LaunchHintX11,
    ::testing::Values(
        Tray{"trayer_left", "trayer",
             {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
              QStringLiteral("--widthtype"), QStringLiteral("request")},
             {}},
        Tray{"trayer_right", "trayer",
             {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
              QStringLiteral("--widthtype"), QStringLiteral("request")},
             {}},
        Tray{"tint2_left", "tint2", {}, tint2AtTheLeftEnd}),
    [](const ::testing::TestParamInfo<Tray>& info) { return std::string(info.param.name); });

}  // namespace
