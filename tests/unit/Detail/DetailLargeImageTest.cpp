// The detail of an image that takes long to decode: its card thumbnail shows
// at once, and closing the popover ends the reading of the file.
#include "Models/ClipRecord.h"
#include "Views/Detail/ClipRecordDetailImageContent.h"
#include "Views/Detail/ClipRecordDetailImageLoader.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor kBlue(20, 120, 200);

ClipRecord imageClip(const QString& path, QSize size) {
    ClipRecord image = ClipRecord::create(ClipRecordType::image);
    image.imageFilePath = path;
    image.imageWidth = size.width();
    image.imageHeight = size.height();
    image.imageThumbnail = pelutest::encodedImage({328, 328}, kBlue, "png");
    return image;
}

}  // namespace

TEST(DetailLargeImage, ShowsTheCardThumbnailAtOnceAndStopsReadingWhenClosed) {
    QTemporaryDir dir;
    // 60000 x 60000 pixels: a scaled read still inflates all of them, for many seconds.
    const QSize huge(60000, 60000);
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(pelutest::writeFile(path, pelutest::solidColourPng(huge, kBlue)));

    const ClipRecord clip = imageClip(path, huge);
    LogCapture log;
    auto content = std::make_unique<ClipRecordDetailImageContent>(clip);
    EXPECT_TRUE(content->isLoading());
    EXPECT_EQ(content->image().size(), QSize(328, 328)) << "nothing shown while the file is read";
    content.reset();
    // The reading ends because it was stopped, long before it could have
    // read the whole file.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.contains(QStringLiteral("原图读取已停止: recordID=") + clip.idText()))
        << "the reading went on after the popover closed";
}

TEST(DetailLargeImage, AnImageQuickToDecodeIsReadAsBeforeAndAStoppedReadGivesNothing) {
    QTemporaryDir dir;
    const QSize size(1200, 900);
    const QString path = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(pelutest::writeFile(path, pelutest::solidColourPng(size, kBlue)));
    const ClipRecord clip = imageClip(path, size);

    ClipRecordDetailImageContent content(clip);
    EXPECT_TRUE(content.image().isNull());  // no stand-in: the image itself comes at once
    ASSERT_TRUE(pelutest::waitUntil([&] { return !content.isLoading(); }, std::chrono::seconds(30)));
    EXPECT_EQ(content.image().pixelColor(10, 10).rgb(), kBlue.rgb());
    EXPECT_FALSE(content.hasFailed());

    const InterruptibleDevice::StopFlag stop = InterruptibleDevice::makeStopFlag();
    EXPECT_FALSE(ClipRecordDetailImageLoader::fullResolutionImage(clip, QSize(600, 450), stop).isNull());
    stop->store(true);
    EXPECT_TRUE(ClipRecordDetailImageLoader::fullResolutionImage(clip, QSize(600, 450), stop).isNull());
}
