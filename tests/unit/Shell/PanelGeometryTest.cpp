/*
 * Checks the calculations behind the panel's look: how many cards fit, the frame for each dock
 * edge, where the grid's dots go and how opaque the backdrop tint is. Screens are plain rectangles
 * passed in, so the results do not depend on the display the tests run on. The expected frames
 * share a few numbers: a 4 px margin, a height of 360 at the top and bottom, a width of 272 at the
 * sides, and a horizontal width of 16 plus 260 per card, such as 1316 for five.
 */
#include "Views/Shell/MainWindowManager.h"
#include "Views/Panel/MainWindowAppearance.h"
#include "Views/Panel/MainWindowDottedGridView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected counts agree with (width - 28) / 260, rounded down and capped at five: 1024 gives
// 996 / 260, so 3; 288 gives exactly 1, and 287 falls just short of it.
TEST(PanelGeometry, CardsAcrossFollowTheScreenWidth) {
    EXPECT_EQ(MainWindowManager::horizontalCardCount(1440), 5);
    EXPECT_EQ(MainWindowManager::horizontalCardCount(2560), 5);  // capped
    EXPECT_EQ(MainWindowManager::horizontalCardCount(1024), 3);
    EXPECT_EQ(MainWindowManager::horizontalCardCount(288), 1);
    EXPECT_EQ(MainWindowManager::horizontalCardCount(287), 0);
    EXPECT_EQ(MainWindowManager::horizontalCardCount(0), 0);
}

struct FrameCase {
    PanelDockEdge edge;
    QRect expected;
};

// A 1440x900 screen with a 25 pt bar at the top: the visible frame starts at y = 25.
TEST(PanelGeometry, FramePerDockEdgeOnA1440By900Screen) {
    // The numbers below follow from these two: the horizontal panel is centred at (1440 - 1316) /
    // 2 = 62, ends 4 px above the bottom (900 - 4 - 360 = 536) or starts 4 px under the bar (25 +
    // 4 = 29). The right panel starts at 1440 - 4 - 272 = 1164, and both side panels end at 30 +
    // 866 = 896.
    const QRect full(0, 0, 1440, 900);
    const QRect visible(0, 25, 1440, 875);
    const FrameCase cases[] = {
        {PanelDockEdge::bottom, QRect(62, 536, 1316, 360)},
        {PanelDockEdge::top, QRect(62, 29, 1316, 360)},
        {PanelDockEdge::left, QRect(4, 30, 272, 866)},
        {PanelDockEdge::right, QRect(1164, 30, 272, 866)},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(MainWindowManager::windowRect(c.edge, full, visible), c.expected) << c.edge.rawValue().toStdString();
    }
}

TEST(PanelGeometry, NarrowScreensShrinkTheHorizontalPanel) {
    // Three cards make 16 + 3 * 260 = 796, centred at (1024 - 796) / 2 = 114. At 200 px no card
    // fits and the bare 16 px remain.
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)),
              QRect(114, 404, 796, 360));
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, QRect(0, 0, 200, 400), QRect(0, 0, 200, 400)).width(),
              16);
}

TEST(PanelGeometry, RightPanelMirrorsTheLeftOneAndStaysOnScreen) {
    // A bar of 40 pt at the bottom (a taskbar) and one of 25 pt on the right.
    const QRect full(100, 0, 1440, 900);
    // The visible area runs from x = 100 to 1515, so the left panel starts at 104 and the right
    // one ends at 1511. The offset of 100 would expose a calculation that takes every screen to
    // start at 0.
    const QRect visible(100, 0, 1415, 860);
    const QRect left = MainWindowManager::windowRect(PanelDockEdge::left, full, visible);
    const QRect right = MainWindowManager::windowRect(PanelDockEdge::right, full, visible);
    EXPECT_EQ(right.y(), left.y());
    EXPECT_EQ(right.height(), left.height());
    EXPECT_GE(right.y(), full.y());
    EXPECT_EQ(right.x() + right.width(), visible.x() + visible.width() - 4);
    EXPECT_EQ(left.x(), visible.x() + 4);
}

// Small screens and screens whose bars take much of them: no edge gives a
// panel larger than the available area.
TEST(PanelGeometry, ThePanelNeverExceedsTheAvailableArea) {
    const struct {
        const char* name;
        QRect full;
        QRect visible;
    } screens[] = {
        {"1280x720", QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)},
        {"1280x720, top bar", QRect(0, 0, 1280, 720), QRect(0, 30, 1280, 690)},
        {"1280x800, top bar and taskbar", QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 722)},
        {"1316 wide, side dock", QRect(0, 0, 1316, 900), QRect(60, 0, 1256, 900)},
        {"1366x768 right of another", QRect(1440, 0, 1366, 768), QRect(1440, 0, 1366, 728)},
        {"640x300", QRect(0, 0, 640, 300), QRect(0, 0, 640, 300)},
        {"200x100", QRect(0, 0, 200, 100), QRect(0, 0, 200, 100)},
    };
    for (const auto& screen : screens) {
        for (const PanelDockEdge edge : {PanelDockEdge(PanelDockEdge::top), PanelDockEdge(PanelDockEdge::bottom),
                                         PanelDockEdge(PanelDockEdge::left), PanelDockEdge(PanelDockEdge::right)}) {
            const QRect frame = MainWindowManager::windowRect(edge, screen.full, screen.visible);
            SCOPED_TRACE(std::string(screen.name) + ", " + edge.rawValue().toStdString());
            // The size is held against the visible area, the position against the full screen.
            EXPECT_LE(frame.width(), screen.visible.width());
            EXPECT_LE(frame.height(), screen.visible.height());
            EXPECT_TRUE(screen.full.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                     << frame.height();
        }
    }
}

TEST(PanelGeometry, SmallScreensGetFewerCardsAndShorterPanels) {
    // 1280 px: five cards would make the panel 1316 px wide; four fit.
    const QRect full(0, 0, 1280, 720);
    const QRect visible(0, 30, 1280, 690);
    EXPECT_EQ(MainWindowManager::cardsAcross(full, visible), 4);
    // Four cards make 16 + 4 * 260 = 1056, centred at (1280 - 1056) / 2 = 112; the panel ends at
    // 356 + 360 = 716, 4 px above the bottom.
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, full, visible), QRect(112, 356, 1056, 360));
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::left, full, visible), QRect(4, 30, 272, 686));
    // A 1440 px screen keeps five, and a dock at the side can take one away.
    EXPECT_EQ(MainWindowManager::cardsAcross(QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900)), 5);
    // The screen is 1366 wide, but the dock leaves 1306, less than the 1316 that five cards take.
    EXPECT_EQ(MainWindowManager::cardsAcross(QRect(0, 0, 1366, 768), QRect(60, 0, 1306, 768)), 4);
    // A taskbar below a top bar: the side panels are cut to the room between them.
    const QRect barred(0, 30, 1280, 642);
    // The room runs from 30 to 672. Taking 4 px off each end gives y = 34 and a height of 642 - 8
    // = 634.
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::right, full, barred), QRect(1004, 34, 272, 634));
    // Too low for 360 px: the horizontal panel is cut too.
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, QRect(0, 0, 640, 300), QRect(0, 0, 640, 300)),
              QRect(52, 4, 536, 292));
}

TEST(DottedGrid, OffsetsSpreadEvenlyBetweenTheInsets) {
    MainWindowDottedGridView grid;
    const QList<double> offsets = grid.dotCenters(1316.0);
    // 109 dots have 108 gaps between them, spread over 1306.8 - 9.2 = 1297.6, so they stand about
    // 12.01 apart. The inset is the same at both ends: 1316 - 1306.8 = 9.2.
    ASSERT_EQ(offsets.size(), 109);
    EXPECT_NEAR(offsets.first(), 9.2, 1e-9);
    EXPECT_NEAR(offsets.last(), 1306.8, 1e-9);
    EXPECT_NEAR(offsets[1] - offsets[0], 1297.6 / 108, 1e-9);
    // A length too short for two insets gets a single dot in its middle; zero and not-a-number get
    // none.
    EXPECT_EQ(grid.dotCenters(2.0), QList<double>{1.0});
    EXPECT_TRUE(grid.dotCenters(0.0).isEmpty());
    EXPECT_TRUE(grid.dotCenters(std::nan("")).isEmpty());
}

TEST(DottedGrid, CornersStayEmpty) {
    MainWindowDottedGridView grid;
    const QRectF rect(0, 0, 100, 60);
    const QList<double> columns = grid.dotCenters(rect.width());
    const QList<double> rows = grid.dotCenters(rect.height());
    const QList<QPointF> centers = grid.dotCenters(rect);
    // Taking off four holds when there are at least two columns and two rows; with a single row
    // the corners would fall together, which the last check covers.
    EXPECT_EQ(centers.size(), columns.size() * rows.size() - 4);
    for (const QPointF corner : {QPointF(columns.first(), rows.first()), QPointF(columns.last(), rows.last()),
                                 QPointF(columns.first(), rows.last()), QPointF(columns.last(), rows.first())}) {
        EXPECT_FALSE(centers.contains(corner));
    }
    // One row only: nothing is left out.
    EXPECT_EQ(grid.dotCenters(QRectF(0, 0, 100, 2)).size(), columns.size());
}

TEST(BackdropTint, AlphaIsClampedAndNotANumberIsInvisible) {
    using MainWindowAppearance::backdropTintColor;
    // The first argument picks the pair: false gives white with the first number as its opacity,
    // true gives black with the second. Here 1.5 is cut to 1, so alpha is 255.
    EXPECT_EQ(backdropTintColor(false, 1.5, 0.12), QColor(255, 255, 255, 255));
    EXPECT_EQ(backdropTintColor(false, -0.3, 0.12).alpha(), 0);
    EXPECT_EQ(backdropTintColor(true, 0.4, 7.0), QColor(0, 0, 0, 255));
    // Not-a-number compares false with any limit, so it would slip through a plain clamp and needs
    // a rule of its own.
    EXPECT_EQ(backdropTintColor(true, 0.4, std::nan("")).alpha(), 0);
    // 0.4 * 255 = 102; the 0.12 belongs to the other case and plays no part.
    EXPECT_EQ(backdropTintColor(false, 0.4, 0.12).alpha(), qRound(0.4 * 255));
}

}  // namespace
