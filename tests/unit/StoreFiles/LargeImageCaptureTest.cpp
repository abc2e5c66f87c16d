// Images that take long to decode are kept at once; their card thumbnail
// follows, and a decoding in progress ends as soon as it is stopped.
#include "StoreFilesFixture.h"

#include "Storage/Clips/ClipRecordTable.h"
#include "Utils/Images/InterruptibleImageReader.h"
#include "Utils/Images/ThumbnailDataFactory.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>

namespace {

using storefilestest::StoreFilesTest;

const QColor kCaptureBlue(20, 120, 200);

// Within what JPEG changes of a flat colour.
bool nearly(QColor a, QColor b) {
    // Each channel may be off by 3: a red of 23 still passes for 20, a red of 24 does not.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

// A buffer that stops its reader once this many bytes were read from it.
class StoppingBuffer : public QBuffer {
public:
    StoppingBuffer(const QByteArray& bytes, InterruptibleDevice::StopFlag stop, qint64 stopAfter)
        : stop_(std::move(stop)), stopAfter_(stopAfter) {
        // The bytes must be set before the buffer is opened, since QBuffer ignores setData while
        // it is open.
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    qint64 bytesRead() const { return bytesRead_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 got = QBuffer::readData(data, maxSize);
        // A failed read returns -1 and must not lower the count.
        bytesRead_ += std::max<qint64>(got, 0);
        // The flag is raised during the read that reaches the limit, and that read still delivers
        // its bytes. Only what the reader asks for afterwards can be refused.
        if (bytesRead_ >= stopAfter_) stop_->store(true);
        return got;
    }

private:
    InterruptibleDevice::StopFlag stop_;
    qint64 stopAfter_;
    qint64 bytesRead_ = 0;
};

TEST_F(StoreFilesTest, AnImageTooLargeToDecodeQuicklyIsKeptAtOnceAndItsThumbnailFollows) {
    // Just past the quick size: 48 million pixels.
    const QSize size(8000, 6000);
    // The checks for a missing thumbnail below depend on this: an image that counts as quick would
    // not show that the capture goes ahead of the decoding.
    ASSERT_FALSE(ThumbnailDataFactory::isQuickToDecode(size));
    const QByteArray png = pelutest::solidColourPng(size, kCaptureBlue);
    // The same picture comes in by both ways, as a file and as bytes, and each has to give a
    // complete record without its thumbnail.
    const std::optional<QUuid> fromFile = addImageFile(writeFile("large.png", png));
    const std::optional<QUuid> fromBytes = addImageData(png);
    for (const auto& id : {fromFile, fromBytes}) {
        ASSERT_TRUE(id);
        const ClipRecord kept = store.record(*id);
        EXPECT_EQ(kept.type, ClipRecordType::image);
        EXPECT_EQ(kept.imageWidth, size.width());
        EXPECT_EQ(kept.imageHeight, size.height());
        EXPECT_EQ(kept.imageFormat, ImageFormat::png);
        // Kept before its thumbnail was decoded: the capture did not wait for it.
        EXPECT_FALSE(kept.imageThumbnail);
    }
    for (const auto& id : {fromFile, fromBytes}) {
        ASSERT_TRUE(pelutest::waitUntil([&] { return store.record(*id).imageThumbnail.has_value(); },
                                        std::chrono::seconds(60)));
        const ClipRecord record = store.record(*id);
        const QImage thumbnail = QImage::fromData(*record.imageThumbnail);
        // Both thumbnail sizes in these tests fit a box of 456 by 328. Here the height decides:
        // 456 wide would need 342 rows, so 328 rows give 328 * 8000 / 6000 = 437 columns.
        EXPECT_EQ(thumbnail.size(), QSize(437, 328));
        EXPECT_TRUE(nearly(thumbnail.pixelColor(200, 150), kCaptureBlue)) << thumbnail.pixelColor(200, 150).name().toStdString();
        // The revision starts at 0, so 1 means that the thumbnail arrived in a single update.
        EXPECT_EQ(record.renderRevisionValue(), 1);
    }
}

TEST_F(StoreFilesTest, AThumbnailCutShortByTheEndOfTheProcessIsMadeAtTheNextStart) {
    ClipRecord cut = ClipRecord::create(ClipRecordType::image);
    cut.imageFilePath = writeFile("cut.png", pelutest::solidColourPng({900, 600}, kCaptureBlue));
    cut.imageWidth = 900;
    cut.imageHeight = 600;
    cut.imageFormat = ImageFormat::png;
    // Written straight to the table, past the capture, so no thumbnail job is started for it. This
    // is the state a process leaves when it ends between keeping the image and decoding it.
    ClipRecordTable::insert(*store.container->openConnection(), cut);
    ASSERT_FALSE(store.record(cut.id).imageThumbnail);

    // A second service over the same container stands for the next start. Nothing asks it for the
    // thumbnail; it has to find the record by itself.
    const std::shared_ptr<ClipRecordStorageService> restarted = ClipRecordStorageService::create(store.container);
    ASSERT_TRUE(pelutest::waitUntil([&] { return store.record(cut.id).imageThumbnail.has_value(); },
                                    std::chrono::seconds(60)));
    // Here the width decides: 456 * 600 / 900 = 304.
    EXPECT_EQ(QImage::fromData(*store.record(cut.id).imageThumbnail).size(), QSize(456, 304));
}

TEST(LargeImageReading, AStoppedReadEndsAtTheNextReadOfTheFile) {
    // 30000 x 30000 pixels: read whole, seconds of inflating.
    const QByteArray png = pelutest::solidColourPng({30000, 30000}, kCaptureBlue);
    constexpr qint64 stopAfter = 256 * 1024;
    // The buffer and the device share this flag: the buffer raises it, and the device looks at it
    // before it reads on.
    const InterruptibleDevice::StopFlag stop = InterruptibleDevice::makeStopFlag();
    auto source = std::make_unique<StoppingBuffer>(png, stop, stopAfter);
    // The device takes over the buffer, so this plain pointer is good only as long as the device
    // lives.
    const StoppingBuffer* counted = source.get();
    InterruptibleDevice device(std::move(source), stop);
    QImageReader reader(&device);
    // The header is enough for this and for the size, so both must succeed before the limit of 256
    // KiB is reached.
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.size(), QSize(30000, 30000));
    reader.setScaledSize({456, 456});
    EXPECT_TRUE(reader.read().isNull());
    EXPECT_TRUE(device.isStopped());
    // Leaves room for 64 KiB beyond the limit, because the read that raises the flag may run past
    // it. Reading on to the end of the file would go well over that.
    EXPECT_LT(counted->bytesRead(), stopAfter + 64 * 1024) << "of " << png.size();

    // Not stopped, the same bytes give the picture.
    const std::unique_ptr<InterruptibleImageReader> whole = InterruptibleImageReader::forData(
        pelutest::solidColourPng({3000, 2000}, kCaptureBlue), InterruptibleDevice::makeStopFlag());
    whole->reader().setScaledSize({300, 200});
    const QImage image = whole->reader().read();
    ASSERT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.pixelColor(150, 100).rgb(), kCaptureBlue.rgb());
}

}  // namespace
