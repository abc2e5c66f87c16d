// An image drawn once and copied afterwards: drawn again only for another
// pixel size or ratio, or once invalidated; its buffers come from the
// allocator given and go back to the recycler.
#include "Utils/Images/KeptImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    const char* what;
    QSize pixels;
    qreal ratio;
    bool invalidateFirst;
    // Whether this step is expected to call the draw function. The steps build on each other, as
    // they run in order on one KeptImage.
    bool draws;
};

TEST(KeptImage, DrawsOnlyForANewKeyOrWhenInvalidated) {
    KeptImage kept;
    int draws = 0;
    const auto draw = [&](QImage& image) {
        ++draws;
        // Each drawing gets its own red, 10, 20, 30 and 40 in turn, so a pixel tells which drawing
        // the image holds. The second step must still show 10.
        image.fill(QColor(10 * draws, 0, 0));
    };
    const Step steps[] = {
        {"first use", QSize(20, 10), 1.0, false, true},
        {"same key", QSize(20, 10), 1.0, false, false},
        {"other size", QSize(40, 20), 1.0, false, true},
        {"other ratio, same pixels", QSize(40, 20), 2.0, false, true},
        {"same key again", QSize(40, 20), 2.0, false, false},
        {"invalidated", QSize(40, 20), 2.0, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.invalidateFirst) {
            kept.invalidate();
        }
        const int before = draws;
        const QImage& image = kept.image(step.pixels, step.ratio, draw);
        // The drawing happens within the image() call, so the counter can be compared straight
        // after it.
        EXPECT_EQ(draws - before, step.draws ? 1 : 0);
        EXPECT_EQ(image.size(), step.pixels);
        EXPECT_EQ(image.devicePixelRatio(), step.ratio);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(10 * draws, 0, 0));
        // Both return a reference to the one kept image, not a copy.
        EXPECT_EQ(&image, &kept.current());
    }
}

TEST(KeptImage, InvalidatedRedrawsIntoTheSameBufferAndReleaseRecyclesIt) {
    // Declared before `kept`, whose callbacks refer to both lists, so that they are destroyed
    // after it.
    std::vector<QSize> allocated;
    std::vector<const uchar*> recycled;
    KeptImage kept(
        [&](const QSize& pixels, qreal ratio) {
            allocated.push_back(pixels);
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            return image;
        },
        [&](QImage&& image) { recycled.push_back(image.constBits()); });
    const auto fill = [](QImage& image) { image.fill(Qt::white); };

    // Just the address is noted. Holding a QImage copy would share the buffer, and the next
    // drawing would then have to move to a new one.
    const uchar* first = kept.image(QSize(8, 8), 1.0, fill).constBits();
    kept.invalidate();
    // Invalidating marks the content as stale but keeps the buffer: same address, no second
    // allocation, nothing recycled.
    EXPECT_EQ(kept.image(QSize(8, 8), 1.0, fill).constBits(), first);
    EXPECT_EQ(allocated.size(), 1u);
    EXPECT_TRUE(recycled.empty());

    kept.release();
    EXPECT_TRUE(kept.isNull());
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled.front(), first);

    // A new size gives the old buffer back before the new one is made.
    kept.image(QSize(8, 8), 1.0, fill);
    // The size differs from the kept one, so the 8x8 buffer cannot be reused.
    kept.image(QSize(16, 8), 1.0, fill);
    // 8x8 appears twice because release() left no buffer behind to draw into. The two recycled
    // ones come from release() and from the change of size; the 16x8 buffer is still in use.
    EXPECT_EQ(allocated, (std::vector<QSize>{QSize(8, 8), QSize(8, 8), QSize(16, 8)}));
    EXPECT_EQ(recycled.size(), 2u);
}

}  // namespace
