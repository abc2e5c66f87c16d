#include "Views/Spaces/SpaceTabDragLayout.h"

#include <gtest/gtest.h>

namespace {

ClipSpace namedSpace(const char* name) { return ClipSpace(QUuid::createUuid(), name, "⭐", IconType::emoji); }

TEST(SpaceTabDragLayout, WithOneSpaceTheOnlySlotOpensAfterHistoryToTheDraggedWidth) {
    const ClipSpace only = namedSpace("only");
    SpaceTabDragLayout layout;
    layout.itemFrames = {{historyClipSpaceID(), QRectF(4, 4, 80, 28)}, {only.id, QRectF(88, 4, 70, 28)}};
    layout.draggedSpace = DraggedSpaceState{only.id, QRectF(88, 4, 70, 28), {}, 0};
    // The dragged space has left the visible list.
    const QMap<int, QRectF> slots = layout.expandedSlotFrames();
    ASSERT_EQ(slots.keys(), QList<int>({0}));
    // Raw: x 84 (History's right edge), width 70 + 4, height 28; widened about its centre to 36 high.
    EXPECT_EQ(slots[0], QRectF(84, 0, 74, 36));
    EXPECT_EQ(layout.slotIndex({120, 18}), 0);
    EXPECT_EQ(layout.slotIndex({300, 18}), std::nullopt);
}

TEST(SpaceTabDragLayout, InnerSlotsAreGapsWidenedTo52AndTheNearestCentreWins) {
    const ClipSpace a = namedSpace("a"), b = namedSpace("b"), c = namedSpace("c");
    SpaceTabDragLayout layout;
    layout.visibleSpaces = {a, b, c};
    layout.itemFrames = {{historyClipSpaceID(), QRectF(4, 4, 60, 28)},
                         {a.id, QRectF(68, 4, 30, 28)},
                         {b.id, QRectF(102, 4, 30, 28)},
                         {c.id, QRectF(136, 4, 30, 28)}};
    const QMap<int, QRectF> slots = layout.expandedSlotFrames();
    ASSERT_EQ(slots.keys(), QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(slots[1], QRectF(100 - 26, 0, 52, 36));  // the 4-point gap between a and b
    EXPECT_EQ(slots[3].width(), 52);                     // end slot: 4 points, no drag under way
    // Tabs narrower than 48 points: neighbouring slots overlap; the nearer centre wins.
    EXPECT_EQ(layout.slotIndex({101, 18}), 1);
    EXPECT_EQ(layout.slotIndex({130, 18}), 2);
    // A frame missing on either side leaves no slot.
    layout.itemFrames.remove(b.id);
    EXPECT_EQ(layout.expandedSlotFrames().keys(), QList<int>({0, 3}));
}

TEST(SpaceTabDragLayout, ATabIsFoundByItsFrameNeverHistory) {
    const ClipSpace a = namedSpace("a"), b = namedSpace("b");
    SpaceTabDragLayout layout;
    layout.itemFrames = {{historyClipSpaceID(), QRectF(4, 4, 60, 28)},
                         {a.id, QRectF(68, 4, 40, 28)},
                         {b.id, QRectF(108, 4, 40, 28)}};
    const QList<ClipSpace> among = {historyClipSpace(), a, b};
    EXPECT_EQ(layout.space({10, 10}, among), std::nullopt);  // History is never picked up
    EXPECT_EQ(layout.space({68, 10}, among)->id, a.id);      // minimum edge belongs to the frame
    EXPECT_EQ(layout.space({108, 10}, among)->id, b.id);     // maximum edge of a does not
    EXPECT_EQ(layout.space({148, 10}, among), std::nullopt);
    EXPECT_EQ(layout.space({80, 40}, among), std::nullopt);
}

}  // namespace
