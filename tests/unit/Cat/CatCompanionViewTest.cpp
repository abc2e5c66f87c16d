// The animated cat: which frames it plays, how fast, and when its frame
// loop runs.
#include "Views/Cat/CatSpriteCatalog.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "Views/Cat/CatCompanionAnimation.h"
#include "Views/Cat/CatCompanionView.h"
#include "support/TestEnvironment.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using pelutest::waitUntil;

namespace {

Q_LOGGING_CATEGORY(lcViewTest, "pelu.cat-view-test")

struct CatCompanionViewTest : ::testing::Test {
    // The resource root is shared by the whole process, so a test that points it at a temporary
    // folder has to be undone. TearDown does that even when an ASSERT leaves the test early.
    void SetUp() override { CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":")); }
    void TearDown() override { CatSpriteSheet::setResourceRootForTesting(QStringLiteral(":")); }

    // The view has to be shown, not just built, because its frame loop runs only while it is on
    // screen.
    static std::unique_ptr<CatCompanionView> shown(CatCompanionVariant variant, int action) {
        auto view = std::make_unique<CatCompanionView>(variant, action, 32);
        view->resize(32, 32);
        view->show();
        return view;
    }
};

// Besides the per-row times this pins the lower bound: doubling 0.01 would give 0.02, but 0.04 is
// expected. 0.02 doubles to exactly that bound, and 0.03 lies above it and gives 0.06.
TEST_F(CatCompanionViewTest, PlaysEveryActionAtHalfTheCatalogueSpeed) {
    // Seconds per frame at the companion, by row.
    const double expected[22] = {0.24, 0.24, 0.32, 0.32, 0.24, 0.2,  0.24, 0.2,  0.24, 0.2,  0.32,
                                 0.32, 0.2,  0.16, 0.28, 0.18, 0.24, 0.2,  0.32, 0.2,  0.28, 0.32};
    for (int row = 0; row < 22; ++row) {
        auto view = shown(CatCompanionVariant::cream, row);
        EXPECT_NEAR(view->frameDuration(), expected[row], 1e-9) << "row " << row;
        EXPECT_EQ(view->frames().size(), CatSpriteCatalog::actions()[row].frameCount) << "row " << row;
        EXPECT_EQ(view->currentFrameIndex(), 0);
        EXPECT_FALSE(view->currentFrame().isNull());
    }
    EXPECT_DOUBLE_EQ(CatCompanionView::companionFrameDuration(0.01), 0.04);
    EXPECT_DOUBLE_EQ(CatCompanionView::companionFrameDuration(0.02), 0.04);
    EXPECT_DOUBLE_EQ(CatCompanionView::companionFrameDuration(0.03), 0.06);
}

TEST_F(CatCompanionViewTest, AnActionTheColourLacksFallsBackToIdleBlinkSilently) {
    LogCapture log;
    auto view = shown(CatCompanionVariant::orange, 20);
    EXPECT_NEAR(view->frameDuration(), 0.24, 1e-9);
    ASSERT_EQ(view->frames().size(), 10);
    const CatSpriteSheet* orange = nullptr;
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcViewTest());
    // The loop must go by reference: `orange` points into `sheets`, and a copied element would be
    // gone after its turn.
    for (const CatSpriteSheet& sheet : sheets) {
        orange = sheet.id == QStringLiteral("orange") ? &sheet : orange;
    }
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(view->frames().first(), orange->framesByActionID.value(1).first());
    // This text is the common part of the missing-sheet message that another test here expects, so
    // a count of zero means the fallback was not reported as a missing sheet.
    EXPECT_EQ(log.count(QStringLiteral("小猫雪碧图")), 0);
}

TEST_F(CatCompanionViewTest, FramesAdvanceOneByOneAndWrapAround) {
    auto view = shown(CatCompanionVariant::cream, 13);  // eating: 15 frames, 0.16 s each here
    ASSERT_TRUE(view->isAnimating());
    QList<int> seen;
    QObject::connect(view.get(), &CatCompanionView::currentFrameChanged, [&] { seen.append(view->currentFrameIndex()); });
    // The clock starts slightly after the view has begun its first frame, hence the 40 ms taken
    // off below: 16 * 160 - 40 = 2520 ms is the least time accepted.
    QElapsedTimer clock;
    clock.start();
    // Sixteen changes are one more than the 15 frames, so the expected indices run 1 to 14, then 0
    // at the wrap, then 1 again.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 16; }, std::chrono::seconds(60)));
    // Sixteen steps of 0.16 s: never faster than the frame time.
    EXPECT_GE(clock.elapsed(), 16 * 160 - 40);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(seen[i], (i + 1) % 15);
    }
}

TEST_F(CatCompanionViewTest, TheSameConfigurationKeepsRunningAndAnotherRestartsAtFrameZero) {
    auto view = shown(CatCompanionVariant::cream, 5);
    ASSERT_TRUE(waitUntil([&] { return view->currentFrameIndex() >= 2; }));
    // Waiting for frame 2 makes a restart visible, as it would drop the index to 0. No events are
    // processed between this read and the check, so the animation cannot wrap in the meantime.
    const int index = view->currentFrameIndex();
    view->setConfiguration(CatCompanionVariant::cream, 5, 32);
    EXPECT_GE(view->currentFrameIndex(), index);
    EXPECT_TRUE(view->isAnimating());

    // Only the colour differs here; action and size stay the same, and that alone must restart the
    // animation.
    view->setConfiguration(CatCompanionVariant::grey, 5, 32);
    EXPECT_EQ(view->currentFrameIndex(), 0);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->variant(), CatCompanionVariant(CatCompanionVariant::grey));

    view->hide();  // nothing runs while the cat is not on screen
    EXPECT_FALSE(view->isAnimating());
    view->show();
    EXPECT_TRUE(view->isAnimating());
}

TEST_F(CatCompanionViewTest, AMissingSheetDrawsNothingLogsAndRunsNoTimer) {
    QTemporaryDir empty;
    // Both the empty root and the log capture must be in place before the view is made, since
    // building and showing it is what looks for the sheet and logs.
    CatSpriteSheet::setResourceRootForTesting(empty.path());
    LogCapture log;
    auto view = shown(CatCompanionVariant::orange, 3);
    EXPECT_TRUE(view->frames().isEmpty());
    EXPECT_TRUE(view->currentFrame().isNull());
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(log.count(QStringLiteral("未找到小猫雪碧图: CatOrangeSprite")), 1);
}

TEST_F(CatCompanionViewTest, ASingleFrameStaysStill) {
    QTemporaryDir folder;
    // One 32-pixel cell wide and two high, the sheet just reaches row 1 and holds a single frame
    // there, fewer than the 10 of the bundled sheet.
    QImage sheet(32, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    ASSERT_TRUE(sheet.save(folder.path() + QStringLiteral("/CatGreySprite.png")));
    CatSpriteSheet::setResourceRootForTesting(folder.path());
    auto view = shown(CatCompanionVariant::grey, 1);
    EXPECT_EQ(view->frames().size(), 1);
    EXPECT_FALSE(view->currentFrame().isNull());
    // With one frame there is nothing to advance to, so the picture is drawn but no timer runs.
    EXPECT_FALSE(view->isAnimating());
}

}  // namespace
