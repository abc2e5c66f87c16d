// How the panel looks on a real X server: menus opened from it draw on a
// plain server without a compositor, under a compositor the panel asks for
// the blur behind it, and without one the panel's and the cat's windows are
// shaped to their outlines (the desktop shows at the panel's corners and
// around the cat), following a compositor that starts or stops.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Views/Panel/NonactivatingPanel.h"
#include "Platform/Windows/CompositorWatcher.h"
#include "Views/Cat/CatCompanionPanel.h"
#include "Views/Cat/CatCompanionView.h"
#include "Views/Cat/CatCompanionWindowManager.h"
#include "Views/Grid/ClipGridCell.h"
#include "Views/Grid/ClipGridView.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindow.h"
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Waits on the event; a loaded machine may take its time.
bool waitForLooks(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return pelutest::waitUntil(predicate, timeout);
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const QByteArray& name) {
    xcb_connection_t* c = connection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    free(reply);
    return result;
}

// The 32-bit values of a window property; none when it is not set.
std::optional<QList<quint32>> cardinals(xcb_window_t window, const QByteArray& name) {
    xcb_connection_t* c = connection();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), XCB_ATOM_CARDINAL, 0, 1 << 16), nullptr);
    std::optional<QList<quint32>> values;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// How many pixels of what the X server shows differ from what the widget draws.
double differingShare(QWidget* widget) {
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect frame = widget->geometry();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (drawn.size() != shown.size() || drawn.isNull()) {
        return 1.0;
    }
    qint64 differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                    std::abs(qBlue(a[x]) - qBlue(b[x])) > 24) {
                ++differing;
            }
        }
    }
    return double(differing) / double(drawn.width() * drawn.height());
}

// The window's bounding shape as the X server holds it, in window
// coordinates: the whole window when it is not shaped.
QRegion boundingShape(QWidget* window) {
    xcb_connection_t* c = connection();
    const auto id = xcb_window_t(window->winId());
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, id, XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion region;
    if (reply) {
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        }
    }
    free(reply);
    return region;
}

bool coversWholeWindow(QWidget* window) {
    return boundingShape(window) == QRegion(QRect(QPoint(0, 0), window->size()));
}

// Shaped to a rounded outline: the middle and the edges' middles are in, the
// four corner pixels out.
bool shapedToRoundedOutline(QWidget* window) {
    const QRegion shape = boundingShape(window);
    const int w = window->width();
    const int h = window->height();
    return shape.contains(QPoint(w / 2, h / 2)) && shape.contains(QPoint(w / 2, 0)) &&
           shape.contains(QPoint(0, h / 2)) && !shape.contains(QPoint(0, 0)) && !shape.contains(QPoint(w - 1, 0)) &&
           !shape.contains(QPoint(0, h - 1)) && !shape.contains(QPoint(w - 1, h - 1));
}

// Shaped to the cat: something of it is in, less than the whole square.
bool shapedToTheCat(QWidget* window) {
    int area = 0;
    for (const QRect& r : boundingShape(window)) {
        area += r.width() * r.height();
    }
    return area > 0 && area < window->width() * window->height();
}

struct PanelLooksX11 : ::testing::Test {
    FakeLoginItem loginItem;
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram compositor;
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        SettingsStore::shared().remove(SettingsKeys::panelDockEdge);
        ASSERT_TRUE(pelutest::startOpenbox(windowManager));
        ASSERT_TRUE(waitForLooks(pelutest::windowManagerHasStarted));
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        compositor.stop();
        // The next test starts without one.
        EXPECT_TRUE(waitForLooks([] { return !CompositorWatcher::shared().isCompositing(); }));
        SettingsStore::shared().remove(SettingsKeys::showCatCompanion);
        LoginItem::setShared(nullptr);
    }
    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        Services::shared()
            ->clipRecordStorageService->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")},
                                                QStringLiteral("a clip to open a menu on"), false)
            .waitForFinished();
        app->appLifecycle()->applicationDidFinishLaunching();
        ASSERT_TRUE(waitForLooks([this] { return manager().window() && manager().window()->isKeyWindow(); }));
        ASSERT_TRUE(waitForLooks([this] { return firstCell() && firstCell()->isVisible(); }));
        // Menus are opened where the panel's parts are once it has slid in.
        ASSERT_TRUE(waitForLooks([this] { return !manager().isAnimating(); }));
    }
    MainWindowManager& manager() { return *Services::shared()->mainWindowManager; }
    MainWindow* root() { return qobject_cast<MainWindow*>(manager().contentView()); }
    ClipGridCell* firstCell() {
        ClipRecordListContentView* list = root() ? root()->listView()->contentView() : nullptr;
        if (!list || list->displayedRecords().isEmpty()) {
            return nullptr;
        }
        return list->grid()->itemView(list->displayedRecords().first().id);
    }
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
};

TEST_F(PanelLooksX11, MenusOpenedFromThePanelDrawWithoutACompositor) {
    launch();
    ASSERT_FALSE(NonactivatingPanel::isCompositing());
    auto* toolbar = qobject_cast<HorizontalToolbar*>(root()->listView()->bar());
    ASSERT_TRUE(toolbar);
    const struct {
        const char* name;
        QWidget* target;
        int button;
    } menus[] = {
        {"card menu", firstCell(), 3},
        {"menu button", toolbar->menuButton(), 1},
    };
    for (const auto& m : menus) {
        ASSERT_TRUE(pelutest::clickAt(m.target->mapToGlobal(m.target->rect().center()), m.button)) << m.name;
        ASSERT_TRUE(waitForLooks([] { return openMenu() && openMenu()->isVisible(); })) << m.name;
        QMenu* menu = openMenu();
        // What the server shows comes to match what the menu draws (not a black box).
        double share = 1.0;
        EXPECT_TRUE(waitForLooks([&] { return (share = differingShare(menu)) < 0.02; })) << m.name << " " << share;
        menu->close();
        ASSERT_TRUE(waitForLooks([] { return !openMenu(); }));
    }
}

TEST_F(PanelLooksX11, UnderACompositorThePanelAsksForBlurBehindItsOutline) {
    ASSERT_TRUE(compositor.start(QStringLiteral("xcompmgr"), {}));
    ASSERT_TRUE(waitForLooks([] { return NonactivatingPanel::isCompositing(); }));
    launch();
    const auto panel = xcb_window_t(manager().window()->winId());
    std::optional<QList<quint32>> region;
    ASSERT_TRUE(waitForLooks([&] { return (region = cardinals(panel, "_KDE_NET_WM_BLUR_BEHIND_REGION")).has_value(); }));
    ASSERT_FALSE(region->isEmpty());
    ASSERT_EQ(region->size() % 4, 0);
    // The rectangles lie inside the panel and leave its rounded corners out.
    const QSize size = manager().window()->size();
    qint64 area = 0;
    for (qsizetype i = 0; i < region->size(); i += 4) {
        const QRect rect(int(region->at(i)), int(region->at(i + 1)), int(region->at(i + 2)), int(region->at(i + 3)));
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(rect));
        EXPECT_FALSE(rect.contains(QPoint(0, 0)));
        area += qint64(rect.width()) * rect.height();
    }
    EXPECT_GT(area, qint64(size.width()) * size.height() * 95 / 100);
    EXPECT_LT(area, qint64(size.width()) * size.height());
}

TEST_F(PanelLooksX11, WithoutACompositorThePanelAsksForNoBlur) {
    launch();
    ASSERT_FALSE(NonactivatingPanel::isCompositing());
    EXPECT_FALSE(cardinals(xcb_window_t(manager().window()->winId()), "_KDE_NET_WM_BLUR_BEHIND_REGION"));
}

TEST_F(PanelLooksX11, WithoutACompositorThePanelAndTheCatAreShapedAndFollowOneThatStartsAndStops) {
    SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, true);
    launch();
    CatCompanionWindowManager& catManager = *Services::shared()->catCompanionWindowManager;
    ASSERT_TRUE(waitForLooks([&] { return catManager.window() && catManager.window()->isVisible(); }));
    CatCompanionPanel* cat = catManager.window();
    ASSERT_TRUE(waitForLooks([&] { return cat->contentView() != nullptr; }));
    NonactivatingPanel* panel = manager().window();

    // No compositor: opaque, the corners and the cat's surroundings cut away.
    ASSERT_FALSE(NonactivatingPanel::isCompositing());
    EXPECT_FALSE(panel->usesTranslucency());
    EXPECT_TRUE(waitForLooks([&] { return shapedToRoundedOutline(panel); }));
    EXPECT_TRUE(waitForLooks([&] { return shapedToTheCat(cat); }));

    // A compositor starts: both turn see-through and lose their shapes.
    ASSERT_TRUE(compositor.start(QStringLiteral("xcompmgr"), {}));
    ASSERT_TRUE(waitForLooks([&] { return panel->usesTranslucency() && cat->usesTranslucency(); }));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(waitForLooks([&] { return coversWholeWindow(panel); }));
    EXPECT_TRUE(waitForLooks([&] { return coversWholeWindow(cat); }));

    // It stops: opaque and shaped again.
    compositor.stop();
    ASSERT_TRUE(waitForLooks([&] { return !panel->usesTranslucency() && !cat->usesTranslucency(); }));
    EXPECT_TRUE(waitForLooks([&] { return shapedToRoundedOutline(panel); }));
    EXPECT_TRUE(waitForLooks([&] { return shapedToTheCat(cat); }));
}

}  // namespace
