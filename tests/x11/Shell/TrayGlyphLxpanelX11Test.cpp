// The tray glyph on LXDE's panel as its default profile sets it up under
// openbox: a bar along the bottom painted with a vertical gradient, grey at
// its edges and near black in its middle, its tray between a CPU graph and a
// clock; another item in the tray. Pelu is started by hand: its panel comes
// up over the bar, then the user puts it away. Most of the glyph reads on
// the rows of the bar behind it once the launch hint has gone, and still
// once the bar beside the item shows and has been read again.
#include "Views/Shell/TrayGlyphInk.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerCheck.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"
#include "x11/Shell/ScreenReadCounter.h"
#include "x11/Shell/TrayScreen.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSet>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>

using pelutest::waitUntil;

namespace {

// The colour each row of a bar shows where most of it is bare (the
// middle of lxpanel's default bar is an empty task bar).
QList<QRgb> rowColours(const QImage& bar) {
    QList<QRgb> rows;
    for (int y = 0; y < bar.height(); ++y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < bar.width(); ++x) {
            ++counts[bar.pixel(x, y) | 0xff000000];
        }
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(most)) {
                most = it.key();
            }
        }
        rows.append(most);
    }
    return rows;
}

// The glyph as the screen shows it over a bar whose colour changes from
// row to row only, on the part of the item no window lies over.
struct GlyphOverBar {
    bool hidden = false;  // windows lie over all of the item
    int pixels = 0;       // that differ from the bar behind them
    int reading = 0;      // of those, the ones that reach the least contrast against it
    QColor ink;           // the colour most of them show

    bool readsMostly() const { return pixels >= 10 && 2 * reading >= pixels; }
    bool operator==(const GlyphOverBar& other) const = default;
    std::string describe() const {
        if (hidden) {
            return "windows lie over all of the item";
        }
        std::ostringstream text;
        text << reading << " of " << pixels << " glyph pixels reach " << TrayGlyphInk::minimumContrast
             << ":1 against the bar behind them; ink " << (ink.isValid() ? ink.name().toStdString() : "none");
        return text.str();
    }
};

// A pixel of the item differs from the bar where a channel lies further
// from it than the noise of a picture's edges.
bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
           std::abs(qBlue(a) - qBlue(b)) > 8;
}

// The glyph where `visible` (root coordinates) in `picture`, which shows
// the screen from `origin` on; `rows` are the bar's colours from the
// screen's row `firstRow` on.
GlyphOverBar glyphOverBar(const QImage& picture, const QPoint& origin, const QRegion& visible,
                          const QList<QRgb>& rows, int firstRow) {
    GlyphOverBar glyph;
    QHash<QRgb, int> inks;
    for (const QRect& rect : visible) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const qsizetype row = y - firstRow;
            if (row < 0 || row >= rows.size()) {
                continue;
            }
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = picture.pixel(x - origin.x(), y - origin.y()) | 0xff000000;
                if (!differs(pixel, rows[row])) {
                    continue;
                }
                ++glyph.pixels;
                ++inks[pixel];
                if (TrayGlyphInk::contrast(QColor(pixel), QColor(rows[row])) >= TrayGlyphInk::minimumContrast) {
                    ++glyph.reading;
                }
            }
        }
    }
    int most = 0;
    for (auto it = inks.cbegin(); it != inks.cend(); ++it) {
        if (it.value() > most) {
            glyph.ink = QColor(it.key());
            most = it.value();
        }
    }
    return glyph;
}

// lxpanel with its default profile under openbox, its settings and menu
// cache in a home of its own, and Pelu started by hand in another home.
struct TrayGlyphOnLxpanel : ::testing::Test {
    shelltest::TrayScreen screen;
    QTemporaryDir panelHome;
    QTemporaryDir peluHome;
    pelutest::BackgroundProgram windowManager;
    pelutest::BackgroundProgram panel;
    shelltest::PeluProcess pelu;
    QList<QRgb> barRows;  // the bar's colour a row, before anything lay over it
    QSystemTrayIcon neighbour;

    void SetUp() override {
        if (!shelltest::PeluProcess::isBuilt()) {
            GTEST_SKIP() << "pelu is not built";
        }
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lxpanel")).isEmpty())
            << "lxpanel is not installed";
        ASSERT_TRUE(QFile::exists(QStringLiteral("/etc/xdg/lxpanel/default/panels/panel")));
        ASSERT_TRUE(pelutest::startOpenbox(windowManager));
        // With nothing in its home, the panel takes the profile the package
        // installs.
        const QString home = panelHome.path();
        ASSERT_TRUE(panel.start(QStringLiteral("env"),
                                {QStringLiteral("HOME=") + home,
                                 QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                                 QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
                                 QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
                                 QStringLiteral("lxpanel"), QStringLiteral("--profile"),
                                 QStringLiteral("default")}));
        // Its bar, once painted: a gradient, the same two looks in a row.
        QList<QRgb> before;
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto bar = screen.trayBar();
                if (!bar) {
                    return false;
                }
                barRows = rowColours(screen.pixels(bar->second));
                const bool same = barRows == before;
                before = barRows;
                return same && QSet<QRgb>(barRows.cbegin(), barRows.cend()).size() >= 10;
            },
            std::chrono::seconds(60)))
            << "lxpanel never showed its gradient bar";
        // Another item in its tray, left of where ours comes: a solid light
        // grey shape, which shows on more of the bar beside our item than
        // any one band of the gradient does.
        QPixmap shape(24, 24);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.fillRect(QRect(5, 2, 14, 20), QColor("#d3d7cf"));
        }
        neighbour.setIcon(QIcon(shape));
        neighbour.show();
        ASSERT_TRUE(waitUntil([&] { return screen.embeddedWindowOf(QCoreApplication::applicationPid()).has_value(); },
                              std::chrono::seconds(60)))
            << "the tray never took in the other item";
        pelu.useHome(peluHome.path());
        ASSERT_TRUE(pelu.start());
    }

    void TearDown() override {
        neighbour.hide();
        pelu.stop();
        panel.stop();
        stopMenuCache();
        windowManager.stop();
    }

    // The panel starts a menu cache daemon that outlives it a while; its
    // socket lies in the panel's cache folder, which the daemon names.
    void stopMenuCache() {
        const QByteArray cache = QDir(panelHome.path()).filePath(QStringLiteral("cache")).toLocal8Bit();
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            const QString dir = processes.next();
            bool isNumber = false;
            const int pid = QFileInfo(dir).fileName().toInt(&isNumber);
            QFile commandLine(dir + QStringLiteral("/cmdline"));
            if (isNumber && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(cache)) {
                ::kill(pid, SIGTERM);
            }
        }
    }

    // The glyph once the screen shows it the same twice in a row, its item
    // in the bar; the last look at it either way.
    GlyphOverBar settledGlyph() {
        std::optional<GlyphOverBar> before;
        GlyphOverBar glyph;
        waitUntil(
            [&] {
                const std::optional<shelltest::TrayScreen::Embedded> item = screen.embeddedWindowOf(pelu.pid());
                if (!item) {
                    before.reset();
                    return false;
                }
                QRegion visible(item->place);
                for (const QRect& window : screen.windowsOver(item->holder)) {
                    visible -= window;
                }
                const QImage picture = screen.pixels(item->place);
                if (picture.isNull()) {
                    return false;
                }
                glyph = glyphOverBar(picture, item->place.topLeft(), visible, barRows, item->holderPlace.top());
                glyph.hidden = visible.isEmpty();
                const bool same = before && *before == glyph;
                before = glyph;
                return same && (glyph.pixels >= 10 || glyph.hidden);
            },
            std::chrono::seconds(60));
        return glyph;
    }
};

TEST_F(TrayGlyphOnLxpanel, ReadsOnTheRowsOfTheDefaultBar) {
    // A hand start: the panel comes up docked at the bottom, over the bar
    // beside the item, and the launch hint above the item.
    ASSERT_TRUE(pelu.waitForLog("💬 已展示应用启动提示")) << pelu.log().constData();
    ASSERT_TRUE(pelu.waitForLog("准备关闭启动提示")) << pelu.log().constData();
    // The panel ends near the item; where the tray sits further from the
    // screen's edge, it lies over all of the item.
    GlyphOverBar glyph = settledGlyph();
    EXPECT_TRUE(glyph.hidden || glyph.readsMostly()) << "once the launch hint has gone: " << glyph.describe() << "\n"
                                     << pelu.log().constData();

    // The user puts the panel away; the bar beside the item shows, and is
    // read again.
    shelltest::ScreenReadCounter reads;
    ASSERT_TRUE(reads.start(pelu.pid()));
    ASSERT_TRUE(shelltest::pressKeys(QStringLiteral("super+shift+v")));
    ASSERT_TRUE(pelu.waitForLog("🙈 已隐藏主面板")) << pelu.log().constData();
    const int readsBefore = reads.reads();
    ASSERT_TRUE(waitUntil([&] { return reads.reads() >= readsBefore + 2; }, std::chrono::seconds(60)))
        << "the bar was never read again";
    glyph = settledGlyph();
    EXPECT_TRUE(glyph.readsMostly()) << "once the panel has gone and the bar was read again: "
                                     << glyph.describe() << "\n"
                                     << pelu.log().constData();
}

}  // namespace
