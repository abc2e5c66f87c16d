// The tray glyph as the screen shows it reads on the bar it sits in: in a
// tray tinted dark and in one tinted light, in the colours a tray host asks
// for as it changes them, in another tray that takes over, once our panel
// that lay over the bar at start has gone, and on a panel that draws the
// item itself as it switches between dark and light.
#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Views/Shell/TrayGlyphInk.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/TrayService.h"
#include "Views/Panel/NonactivatingPanel.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/TrayScreen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

using pelutest::waitUntil;

namespace {

// A tray along the top edge, its items at the right end, its bar tinted
// `tint` (0xRRGGBB) over nothing else; waits until it manages the tray.
bool startTrayer(pelutest::BackgroundProgram& tray, const QString& tint) {
    return tray.start(QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                       QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                       QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                       QStringLiteral("0"), QStringLiteral("--tint"), tint}) &&
           waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60));
}

// The glyph on the screen: the colour the bar shows in the pixel around the
// item, and the ink, the colour most of the item's other pixels have (the
// glyph's solid strokes; the edges between are shades of their own).
struct GlyphOnScreen {
    QColor panel;
    QColor ink;
    int inkPixels = 0;

    double contrast() const { return ink.isValid() ? TrayGlyphInk::contrast(ink, panel) : 1.0; }
    std::string describe() const {
        std::ostringstream text;
        text << "ink " << (ink.isValid() ? ink.name().toStdString() : "none") << " (" << inkPixels << " pixels) on "
             << (panel.isValid() ? panel.name().toStdString() : "none") << ", contrast " << contrast();
        return text.str();
    }
};

GlyphOnScreen glyphOnScreen(const shelltest::TrayScreen& screen, const QRect& item) {
    GlyphOnScreen glyph;
    const QRect area = item.adjusted(-1, -1, 1, 1).intersected(screen.screenRect());
    const QImage image = screen.pixels(area);
    if (image.isNull()) {
        return glyph;
    }
    const QRect inside = item.translated(-area.topLeft());
    QHash<QRgb, int> around;
    QHash<QRgb, int> within;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++(inside.contains(x, y) ? within : around)[image.pixel(x, y) | 0xff000000];
        }
    }
    const auto mostUsed = [](const QHash<QRgb, int>& counts, QRgb except, int* count) {
        QRgb best = 0;
        int bestCount = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key() != except && it.value() > bestCount) {
                best = it.key();
                bestCount = it.value();
            }
        }
        *count = bestCount;
        return bestCount > 0 ? QColor(best) : QColor();
    };
    int panelPixels = 0;
    glyph.panel = mostUsed(around, 0, &panelPixels);
    if (glyph.panel.isValid()) {
        glyph.ink = mostUsed(within, glyph.panel.rgb() | 0xff000000, &glyph.inkPixels);
    }
    return glyph;
}

// The glyph where it is the only thing on a bar that shows in `area`: the
// colour most of the pixels have, and the one most of the others have. A
// bar that has not finished repainting shows more than a glyph: no ink
// then, unless all that differs from the bar lies in a box the size of an
// item and fills less than half of it, as the glyph's strokes do.
GlyphOnScreen glyphAlone(const shelltest::TrayScreen& screen, const QRect& area, int itemSize) {
    GlyphOnScreen glyph;
    const QImage image = screen.pixels(area);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000];
        }
    }
    QList<std::pair<int, QRgb>> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        ranked.append({it.value(), it.key()});
    }
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    if (ranked.size() < 2) {
        return glyph;
    }
    glyph.panel = QColor(ranked[0].second);
    QRect differs;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000) != ranked[0].second) {
                differs |= QRect(x, y, 1, 1);
            }
        }
    }
    if (differs.width() <= itemSize && differs.height() <= itemSize &&
        2 * ranked[1].first < differs.width() * differs.height()) {
        glyph.ink = QColor(ranked[1].second);
        glyph.inkPixels = ranked[1].first;
    }
    return glyph;
}

// Pelu in this process, started as at login (no panel on screen).
struct TrayGlyphX11 : ::testing::Test {
    FakeLoginItem loginItem;
    std::unique_ptr<PeluApp> app;
    shelltest::TrayScreen screen;

    void SetUp() override {
        loginItem.fromLoginItem = true;
        LoginItem::setShared(&loginItem);
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        LoginItem::setShared(nullptr);
    }
    void launch() {
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
        app->appLifecycle()->applicationDidFinishLaunching();
    }
    TrayService& tray() { return *Services::shared()->trayService; }

    // Waits until the glyph where the item sits on screen passes `check`;
    // the last look at it either way.
    GlyphOnScreen waitForGlyph(const std::function<bool(const GlyphOnScreen&)>& check) {
        GlyphOnScreen glyph;
        waitUntil(
            [&] {
                const QRect item = TrayItemGeometry::of(tray().trayItem());
                if (item.isEmpty()) {
                    return false;
                }
                glyph = glyphOnScreen(screen, item);
                return glyph.inkPixels >= 10 && check(glyph);
            },
            std::chrono::seconds(60));
        return glyph;
    }
    GlyphOnScreen waitForReadableGlyph() {
        return waitForGlyph([](const GlyphOnScreen& glyph) {
            return glyph.contrast() >= TrayGlyphInk::minimumContrast;
        });
    }
    GlyphOnScreen waitForInk(const char* ink) {
        return waitForGlyph([ink](const GlyphOnScreen& glyph) { return glyph.ink.name() == QLatin1String(ink); });
    }
};

struct TrayGlyphOnTrayer : TrayGlyphX11, ::testing::WithParamInterface<const char*> {};

TEST_P(TrayGlyphOnTrayer, ReadsOnTheBar) {
    const QColor tint(QStringLiteral("#") + QString::fromLatin1(GetParam()).mid(2));
    pelutest::BackgroundProgram tray;
    ASSERT_TRUE(startTrayer(tray, QString::fromLatin1(GetParam())));
    launch();
    // Once the bar has painted its tint around the item (until then the
    // screen there is bare), the glyph reads on it.
    const GlyphOnScreen glyph = waitForGlyph([&tint](const GlyphOnScreen& glyph) {
        return TrayGlyphInk::contrast(glyph.panel, tint) < 1.1 &&
               glyph.contrast() >= TrayGlyphInk::minimumContrast;
    });
    EXPECT_GE(glyph.inkPixels, 10) << glyph.describe();
    EXPECT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast) << glyph.describe();
    // The bar is the tinted one, not a screen bare of it.
    EXPECT_LT(TrayGlyphInk::contrast(glyph.panel, tint), 1.1) << glyph.describe();
}

INSTANTIATE_TEST_SUITE_P(Tints, TrayGlyphOnTrayer, ::testing::Values("0x202020", "0xF0F0F0"));

// tint2 as Debian sets it up (a black bar along the bottom, its tray before
// the clock), the bar lifted off the bottom edge by this many pixels.
struct TrayGlyphUnderPanel : TrayGlyphX11, ::testing::WithParamInterface<int> {};

TEST_P(TrayGlyphUnderPanel, ReadsOnTheBarOnceThePanelHasGone) {
    pelutest::BackgroundProgram windowManager;
    ASSERT_TRUE(pelutest::startOpenbox(windowManager));
    QFile defaults(QStringLiteral("/etc/xdg/tint2/tint2rc"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    QByteArray config = defaults.readAll();
    config.replace("panel_margin = 0 0", "panel_margin = 0 " + QByteArray::number(GetParam()));
    const QString configPath = QDir(pelutest::isolatedRoot()).filePath(QStringLiteral("tint2rc"));
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(config) == config.size());
    file.close();
    pelutest::BackgroundProgram bar;
    ASSERT_TRUE(bar.start(QStringLiteral("tint2"), {QStringLiteral("-c"), configPath}));
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(60)));

    // A first start: the panel comes up docked at the bottom, over the bar.
    loginItem.fromLoginItem = false;
    launch();
    MainWindowManager& panel = *Services::shared()->mainWindowManager;
    QRect item;
    ASSERT_TRUE(waitUntil(
        [&] {
            item = TrayItemGeometry::of(tray().trayItem());
            return !item.isEmpty() && panel.isMainWindowVisible() && !panel.isAnimating() && panel.window() &&
                   panel.window()->frameGeometry().contains(item);
        },
        std::chrono::seconds(60)))
        << "the panel never lay over the item";
    // The tray has taken the item in and painted its bar long before the
    // launch hint goes.
    ASSERT_TRUE(waitUntil([&] { return tray().hasShownLaunchPopover() && !tray().startupPopoverWindow(); },
                          std::chrono::seconds(60)));
    panel.hide(false, true);

    const GlyphOnScreen glyph = waitForGlyph([](const GlyphOnScreen& glyph) {
        return glyph.panel.lightness() < 60 && glyph.contrast() >= TrayGlyphInk::minimumContrast;
    });
    EXPECT_GE(glyph.inkPixels, 10) << glyph.describe();
    EXPECT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast) << glyph.describe();
    // The bar is the black one, not the panel's colour.
    EXPECT_LT(glyph.panel.lightness(), 60) << glyph.describe();
}

// At the bottom edge the panel leaves the bar's lowest rows free; lifted,
// the bar lies wholly under it.
INSTANTIATE_TEST_SUITE_P(Tint2, TrayGlyphUnderPanel, ::testing::Values(0, 12));

TEST_F(TrayGlyphX11, FollowsTheTrayHostsColoursAndANewTray) {
    pelutest::BackgroundProgram tray;
    ASSERT_TRUE(startTrayer(tray, QStringLiteral("0x202020")));
    launch();
    GlyphOnScreen glyph = waitForReadableGlyph();
    ASSERT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast) << glyph.describe();

    // The host asks for gold, then for a light blue.
    ASSERT_TRUE(screen.setTrayColors({0xffff, 0xd7d7, 0, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0}));
    glyph = waitForInk("#ffd700");
    EXPECT_EQ(glyph.ink.name().toStdString(), "#ffd700") << glyph.describe();
    ASSERT_TRUE(screen.setTrayColors({0x8080, 0xc0c0, 0xffff, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0}));
    glyph = waitForInk("#80c0ff");
    EXPECT_EQ(glyph.ink.name().toStdString(), "#80c0ff") << glyph.describe();

    // Three values are no such set, though they would make a red that reads
    // on the bar: the host's ink is gone, and the glyph takes the one that
    // reads best on the dark bar.
    ASSERT_TRUE(screen.setTrayColors({0xffff, 0, 0}));
    glyph = waitForInk("#ffffff");
    EXPECT_EQ(glyph.ink.name().toStdString(), "#ffffff") << glyph.describe();

    // Another tray, tinted light, takes over; then its host asks for a dark blue.
    tray.stop();
    pelutest::BackgroundProgram lightTray;
    ASSERT_TRUE(startTrayer(lightTray, QStringLiteral("0xF0F0F0")));
    glyph = waitForGlyph([](const GlyphOnScreen& glyph) {
        return glyph.panel.lightness() > 200 && glyph.contrast() >= TrayGlyphInk::minimumContrast;
    });
    EXPECT_GT(glyph.panel.lightness(), 200) << glyph.describe();
    EXPECT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast) << glyph.describe();
    ASSERT_TRUE(screen.setTrayColors({0x1010, 0x4040, 0xa0a0, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0}));
    glyph = waitForInk("#1040a0");
    EXPECT_EQ(glyph.ink.name().toStdString(), "#1040a0") << glyph.describe();
}

// xfce4-panel, which draws our item itself (a StatusNotifierItem): one
// panel along the top holding nothing but its tray, started dark or light.
// Pelu runs as a program of its own, started as at login.
struct TrayGlyphOnXfcePanel : ::testing::TestWithParam<bool> {
    static constexpr int kPanelSize = 26;
    shelltest::TrayScreen screen;
    QTemporaryDir home;
    pelutest::BackgroundProgram panel;
    shelltest::PeluProcess pelu;

    void SetUp() override {
        if (!shelltest::PeluProcess::isBuilt()) {
            GTEST_SKIP() << "pelu is not built";
        }
        // The panel's settings, where the settings daemon the session bus
        // starts for it reads them.
        const QString channels = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                     .filePath(QStringLiteral("xfce4/xfconf/xfce-perchannel-xml"));
        ASSERT_TRUE(QDir().mkpath(channels));
        QFile file(channels + QStringLiteral("/xfce4-panel.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<channel name=\"xfce4-panel\" version=\"1.0\">\n"
                       " <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
                       " <property name=\"panels\" type=\"array\">\n"
                       "  <value type=\"int\" value=\"1\"/>\n"
                       "  <property name=\"dark-mode\" type=\"bool\" value=\"%1\"/>\n"
                       "  <property name=\"panel-1\" type=\"empty\">\n"
                       "   <property name=\"position\" type=\"string\" value=\"p=6;x=0;y=0\"/>\n"
                       "   <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
                       "   <property name=\"position-locked\" type=\"bool\" value=\"true\"/>\n"
                       "   <property name=\"size\" type=\"uint\" value=\"%2\"/>\n"
                       "   <property name=\"plugin-ids\" type=\"array\"><value type=\"int\" value=\"1\"/></property>\n"
                       "  </property>\n"
                       " </property>\n"
                       " <property name=\"plugins\" type=\"empty\">\n"
                       "  <property name=\"plugin-1\" type=\"string\" value=\"systray\"/>\n"
                       " </property>\n"
                       "</channel>\n")
                       .arg(GetParam() ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(kPanelSize)
                       .toUtf8());
        file.close();
        ASSERT_TRUE(panel.start(QStringLiteral("xfce4-panel"), {}));
        // Pelu hands its item to the panel over the bus once the panel
        // hosts such items; before that it would embed it as a window.
        ASSERT_TRUE(waitUntil([] { return statusNotifierHostRegistered(); }, std::chrono::seconds(60)));
        pelu.useHome(home.path());
        ASSERT_TRUE(pelu.start({}, {QStringLiteral("--from-login-item")}));
    }

    static bool statusNotifierHostRegistered() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }

    // Sets the panel dark or light as its settings dialog does.
    static void setDark(bool dark) {
        ASSERT_TRUE(pelutest::runCommand(QStringLiteral("xfconf-query"),
                                         {QStringLiteral("-c"), QStringLiteral("xfce4-panel"), QStringLiteral("-p"),
                                          QStringLiteral("/panels/dark-mode"), QStringLiteral("-s"),
                                          dark ? QStringLiteral("true") : QStringLiteral("false")})
                        .succeeded);
    }

    // The glyph on the panel once it reads there and the panel shows dark
    // or light; the last look at it either way. The panel runs along the
    // top edge; its border line lies along its lower edge.
    GlyphOnScreen waitForGlyphOn(bool dark, std::chrono::seconds timeout) {
        GlyphOnScreen glyph;
        waitUntil(
            [&] {
                glyph = glyphAlone(screen, QRect(0, 0, screen.screenRect().width(), kPanelSize - 2), kPanelSize);
                const bool shade = dark ? glyph.panel.lightness() < 100 : glyph.panel.lightness() > 200;
                return glyph.inkPixels >= 10 && shade && glyph.contrast() >= TrayGlyphInk::minimumContrast;
            },
            timeout);
        return glyph;
    }
};

TEST_P(TrayGlyphOnXfcePanel, FollowsTheSwitchBetweenDarkAndLight) {
    const bool startsDark = GetParam();
    GlyphOnScreen glyph = waitForGlyphOn(startsDark, std::chrono::seconds(60));
    ASSERT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast) << "at start: " << glyph.describe();

    // The panel keeps asking for the ink it asked for at its start.
    for (const bool dark : {!startsDark, startsDark}) {
        setDark(dark);
        glyph = waitForGlyphOn(dark, std::chrono::seconds(30));
        EXPECT_EQ(glyph.panel.lightness() < 100, dark) << glyph.describe();
        EXPECT_GE(glyph.inkPixels, 10) << glyph.describe();
        EXPECT_GE(glyph.contrast(), TrayGlyphInk::minimumContrast)
            << (dark ? "switched to dark: " : "switched to light: ") << glyph.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(StartsDarkOrLight, TrayGlyphOnXfcePanel, ::testing::Bool());

}  // namespace
