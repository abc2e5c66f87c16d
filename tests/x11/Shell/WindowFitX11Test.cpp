// Our windows under a real window manager with a bar reserved along the top
// of the screen: every opening, the first included, shows the whole frame,
// title bar and all, inside the work area the bar leaves.
#include "PeluApp.h"
#include "Platform/Workspace/X11Workspace.h"
#include "Views/Shell/WindowPresenter.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using pelutest::waitUntil;

namespace {

constexpr int kBarHeight = 27;

// A connection of the test's own, apart from Qt's, that looks at the desktop
// and at windows as the window manager has placed them.
class Desktop {
public:
    Desktop() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Desktop() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    QList<quint32> cardinals(xcb_window_t window, const char* name) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(name), XCB_ATOM_CARDINAL, 0, 64), nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                values.append(data[i]);
            }
        }
        std::free(reply);
        return values;
    }

    // The top of the work area the window manager announces; none before it does.
    std::optional<int> workAreaTop() {
        const QList<quint32> area = cardinals(root_, "_NET_WORKAREA");
        return area.size() >= 4 ? std::optional<int>(int(area[1])) : std::nullopt;
    }

    // The outer frame of a mapped window: its inner frame on the screen grown
    // by the frame extents the window manager has set; none before those.
    std::optional<QRect> outerFrame(xcb_window_t window) {
        const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS");
        if (extents.size() < 4) {
            return std::nullopt;
        }
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        std::optional<QRect> frame;
        if (geometry && origin) {
            const QRect inner(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            frame = inner.marginsAdded(QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])));
        }
        std::free(geometry);
        std::free(origin);
        return frame;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

TEST(WindowFitX11, TheFirstOpeningOfEachWindowShowsItsTitleBarBelowTheReservedBar) {
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(windowManager.start(QStringLiteral("openbox"), {}));
    X11Workspace workspace;
    ASSERT_TRUE(waitUntil([&] { return workspace.hasWindowManager(); }, std::chrono::seconds(30)));
    // A tray host along the top edge that reserves its height, as a panel does.
    pelutest::BackgroundProgram bar;
    ASSERT_TRUE(bar.start(QStringLiteral("trayer"),
                          {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--SetPartialStrut"),
                           QStringLiteral("true"), QStringLiteral("--height"), QString::number(kBarHeight)}));
    Desktop desktop;
    ASSERT_TRUE(waitUntil([&] { return desktop.workAreaTop() == kBarHeight; }, std::chrono::seconds(30)));
    // Qt has heard of the work area too, so only the frame can go wrong.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::primaryScreen()->availableGeometry().y() == kBarHeight; },
                          std::chrono::seconds(30)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect workArea(screen.x(), kBarHeight, screen.width(), screen.height() - kBarHeight);

    for (const QString id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
        SCOPED_TRACE(id.toStdString());
        WindowPresenter::showWindow(id, [id] { PeluApp::openWindow(id); });
        QWidget* window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            window = WindowPresenter::findWindow(id);
            return window && window->isVisible();
        }));
        const auto native = xcb_window_t(window->winId());
        std::optional<QRect> frame;
        const bool inside = waitUntil(
            [&] {
                frame = desktop.outerFrame(native);
                return frame && workArea.contains(*frame);
            },
            std::chrono::seconds(20));
        ASSERT_TRUE(frame.has_value()) << "the window manager never framed the window";
        EXPECT_TRUE(inside) << "frame " << frame->x() << "," << frame->y() << " " << frame->width() << "x"
                            << frame->height() << " outside the work area from y=" << kBarHeight;
        delete window;
    }
}

}  // namespace
