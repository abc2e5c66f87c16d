#include "Services/MainWindowManager.h"
#include "Views/AppKitComponents/MainWindowAppearance.h"
#include "Views/AppKitComponents/MainWindowDottedGridView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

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
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)),
              QRect(114, 404, 796, 360));
    EXPECT_EQ(MainWindowManager::windowRect(PanelDockEdge::bottom, QRect(0, 0, 200, 400), QRect(0, 0, 200, 400)).width(),
              16);
}

TEST(PanelGeometry, RightPanelMirrorsTheLeftOneAndStaysOnScreen) {
    // A bar of 40 pt at the bottom (a taskbar) and one of 25 pt on the right.
    const QRect full(100, 0, 1440, 900);
    const QRect visible(100, 0, 1415, 860);
    const QRect left = MainWindowManager::windowRect(PanelDockEdge::left, full, visible);
    const QRect right = MainWindowManager::windowRect(PanelDockEdge::right, full, visible);
    EXPECT_EQ(right.y(), left.y());
    EXPECT_EQ(right.height(), left.height());
    EXPECT_GE(right.y(), full.y());
    EXPECT_EQ(right.x() + right.width(), visible.x() + visible.width() - 4);
    EXPECT_EQ(left.x(), visible.x() + 4);
}

TEST(DottedGrid, OffsetsSpreadEvenlyBetweenTheInsets) {
    MainWindowDottedGridView grid;
    const QList<double> offsets = grid.dotCenters(1316.0);
    ASSERT_EQ(offsets.size(), 109);
    EXPECT_NEAR(offsets.first(), 9.2, 1e-9);
    EXPECT_NEAR(offsets.last(), 1306.8, 1e-9);
    EXPECT_NEAR(offsets[1] - offsets[0], 1297.6 / 108, 1e-9);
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
    EXPECT_EQ(backdropTintColor(false, 1.5, 0.12), QColor(255, 255, 255, 255));
    EXPECT_EQ(backdropTintColor(false, -0.3, 0.12).alpha(), 0);
    EXPECT_EQ(backdropTintColor(true, 0.4, 7.0), QColor(0, 0, 0, 255));
    EXPECT_EQ(backdropTintColor(true, 0.4, std::nan("")).alpha(), 0);
    EXPECT_EQ(backdropTintColor(false, 0.4, 0.12).alpha(), qRound(0.4 * 255));
}

}  // namespace
