// What the desktop's properties tell of frames and free room, as plain
// arithmetic: any X client may write those properties, so values no window
// manager gives count as unknown and nothing overflows.
#include "Platform/Windows/DisplayServer.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr quint32 kHuge = std::numeric_limits<qint32>::max();
constexpr quint32 kLargest = std::numeric_limits<quint32>::max();

// _NET_FRAME_EXTENTS lists left, right, top and bottom in device pixels.
TEST(DisplayServer, FrameExtentsThatLeaveNoRoomOnTheScreenAreUnknown) {
    const QSize screen(1440, 900);
    const struct {
        const char* what;
        QList<quint32> values;
        QSize screen;
        qreal ratio;
        std::optional<QMargins> expected;
    } cases[] = {
        {"openbox", {1, 1, 20, 1}, screen, 1, QMargins(1, 20, 1, 1)},
        {"none", {0, 0, 0, 0}, screen, 1, QMargins()},
        {"scale 2, rounded up", {1, 1, 25, 5}, screen, 2, QMargins(1, 13, 1, 3)},
        {"no scale", {1, 1, 20, 1}, screen, 0, QMargins(1, 20, 1, 1)},
        {"no number", {1, 1, 20, 1}, screen, std::nan(""), QMargins(1, 20, 1, 1)},
        {"more values than four", {1, 1, 20, 1, 99}, screen, 1, QMargins(1, 20, 1, 1)},
        {"fewer than four", {1, 1, 20}, screen, 1, std::nullopt},
        {"no property", {}, screen, 1, std::nullopt},
        {"largest int", {kHuge, kHuge, kHuge, kHuge}, screen, 1, std::nullopt},
        {"largest values", {kLargest, kLargest, kLargest, kLargest}, screen, 1, std::nullopt},
        {"past int on two sides", {kHuge + 1, 0, kHuge + 1, 0}, screen, 1, std::nullopt},
        {"largest X coordinate", {32767, 0, 0, 0}, screen, 1, std::nullopt},
        {"as wide as the screen", {720, 720, 20, 1}, screen, 1, std::nullopt},
        {"a pixel narrower than the screen", {720, 719, 20, 1}, screen, 1, QMargins(720, 20, 719, 1)},
        {"as high as the screen", {1, 1, 450, 450}, screen, 1, std::nullopt},
        {"as high as the screen at scale 2", {1, 1, 900, 900}, screen, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayServer::frameExtentsFrom(c.values, c.screen, c.ratio), c.expected) << c.what;
    }
}

// The docks' struts on a desktop without a work area: _NET_WM_STRUT_PARTIAL
// (left, right, top, bottom, then the stretch along each edge: left from y
// to y, right from y to y, top from x to x, bottom from x to x), or the four
// values of _NET_WM_STRUT for whole edges; all from the whole root's edges.
TEST(DisplayServer, TheDocksStrutsAreLeftFreeOnTheirOwnMonitor) {
    const QSize laptop(1280, 800);
    const QRect screen(0, 0, 1280, 800);
    // Two monitors side by side, the right one shorter.
    const QSize pair(3200, 1080);
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 800);
    const QRect rightAtTwo(1920, 0, 640, 400);
    using Struts = QList<QList<quint32>>;
    const struct {
        const char* what;
        Struts struts;
        QSize root;
        QRect screen;
        qreal ratio;
        std::optional<QRect> expected;
    } cases[] = {
        {"no dock", {}, laptop, screen, 1, screen},
        {"awesome's bar: a stretch from 0 to 0", {{0, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, laptop, screen, 1,
         QRect(0, 21, 1280, 779)},
        {"a bar along the bottom", {{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1279}}, laptop, screen, 1,
         QRect(0, 0, 1280, 770)},
        {"whole edges", {{0, 0, 21, 0}}, laptop, screen, 1, QRect(0, 21, 1280, 779)},
        {"a bar and a dock on the left", {{0, 0, 21, 0}, {48, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}}, laptop, screen, 1,
         QRect(48, 21, 1232, 779)},
        {"two bars on one edge: the higher counts", {{0, 0, 21, 0}, {0, 0, 40, 0, 0, 0, 0, 0, 0, 600, 0, 0}}, laptop,
         screen, 1, QRect(0, 40, 1280, 760)},
        {"fewer than four values", {{0, 0, 21}}, laptop, screen, 1, screen},
        // Struts no dock has are passed over; the others still count.
        {"a strut larger than the screen", {{0, 0, kLargest, 0}, {0, 0, 0, 30}}, laptop, screen, 1,
         QRect(0, 0, 1280, 770)},
        {"a strut of the largest int", {{kHuge, kHuge, kHuge, kHuge}}, laptop, screen, 1, screen},
        {"a strut that leaves a pixel", {{0, 0, 799, 0}}, laptop, screen, 1, screen},
        {"a stretch past any screen", {{0, 0, 21, 0, 0, 0, 0, 0, kLargest, kLargest, 0, 0}}, laptop, screen, 1,
         screen},
        {"a stretch that ends before it starts", {{0, 0, 21, 0, 0, 0, 0, 0, 900, 100, 0, 0}}, laptop, screen, 1,
         screen},
        // Each monitor leaves free only what the docks on it take.
        {"a bar on the right monitor, seen from it", {{0, 0, 27, 0, 0, 0, 0, 0, 1920, 3199, 0, 0}}, pair, right, 1,
         QRect(1920, 27, 1280, 773)},
        {"a bar on the right monitor, seen from the left", {{0, 0, 27, 0, 0, 0, 0, 0, 1920, 3199, 0, 0}}, pair, left,
         1, left},
        {"a bottom bar on the shorter monitor", {{0, 0, 0, 310, 0, 0, 0, 0, 0, 0, 1920, 3199}}, pair, right, 1,
         QRect(1920, 0, 1280, 770)},
        {"a bottom bar on the shorter monitor, seen from the left", {{0, 0, 0, 310, 0, 0, 0, 0, 0, 0, 1920, 3199}},
         pair, left, 1, left},
        {"a left dock on the right monitor", {{1968, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}}, pair, right, 1,
         QRect(1968, 0, 1232, 800)},
        {"a left dock on the right monitor, seen from the left", {{1968, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}}, pair,
         left, 1, left},
        {"a right dock on the right monitor", {{0, 64, 0, 0, 0, 0, 0, 799, 0, 0, 0, 0}}, pair, right, 1,
         QRect(1920, 0, 1216, 800)},
        {"scale 2, rounded inwards", {{0, 0, 27, 0, 0, 0, 0, 0, 1920, 3199, 0, 0}}, pair, rightAtTwo, 2,
         QRect(1920, 14, 640, 386)},
        {"no root", {{0, 0, 0, 30}}, QSize(), screen, 1, screen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayServer::strutAreaOnScreen(c.struts, c.root, c.screen, c.ratio), c.expected) << c.what;
    }
}

TEST(DisplayServer, AnAreaIsSoundWhenItTakesHalfTheScreenEachWay) {
    const QRect screen(1920, 0, 1280, 800);
    const struct {
        QRect area;
        bool sound;
    } cases[] = {
        {screen, true},
        {QRect(1920, 27, 1280, 773), true},
        {QRect(2240, 200, 640, 400), true},
        {QRect(2240, 200, 639, 400), false},
        {QRect(2240, 200, 640, 399), false},
        {QRect(1920, 0, 1, 1), false},
        {QRect(), false},
        // Not on the screen, or past its edge.
        {QRect(0, 0, 1280, 800), false},
        {QRect(1921, 0, 1280, 800), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayServer::isSoundArea(c.area, screen), c.sound)
            << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x" << c.area.height();
    }
}

}  // namespace
