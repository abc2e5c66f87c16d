/*
 * Checks the sizes and encodings of the small pictures made from larger ones: thumbnails, link
 * previews and video covers. Sources are generated and encoded in memory, passed to the factory,
 * and the result is decoded again so that size and format are read from the bytes themselves.
 * Input that is no picture has to give no result, and small pictures keep their size.
 */
#include "Utils/Images/ThumbnailDataFactory.h"

#include "TestImages.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using storefilestest::encoded;
using storefilestest::encodedPhoto;

struct Decoded {
    QSize size;
    QByteArray format;
};

// No bytes give an invalid size and an empty format, which match no expected case. The format is
// asked for before read(), because a reader may no longer report one once its image has been read.
Decoded decode(const std::optional<QByteArray>& bytes) {
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    return {reader.read().size(), format};
}

std::optional<QByteArray> imageThumbnail(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ThumbnailDataFactory::imageThumbnailData(reader);
}

TEST(ThumbnailDataFactoryTest, SizesOfThePicturesOfAPhotograph) {
    // A thumbnail keeps its shape within the limits: 4000x3000 at height 328 is 437 wide (328 * 4
    // / 3), and 3000x4000 is 246 wide. Link previews are cropped to the shape of 456x264, so a
    // source 300 wide gives 300 * 264 / 456, about 174, high. The 1x1 source shows that no side
    // falls to 0.
    const struct {
        QSize source;
        QSize thumbnail;
        QSize linkPreview;
        QSize videoCover;
    } cases[] = {
        {{4000, 3000}, {437, 328}, {456, 264}, {456, 256}},
        {{3000, 4000}, {246, 328}, {342, 198}, {342, 192}},
        {{300, 200}, {300, 200}, {300, 174}, {300, 170}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        const QByteArray jpeg = encodedPhoto(c.source.width(), c.source.height());
        const Decoded thumbnail = decode(imageThumbnail(jpeg));
        EXPECT_EQ(thumbnail.size, c.thumbnail) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(thumbnail.format, "jpeg");
        EXPECT_EQ(decode(ThumbnailDataFactory::linkPreviewData(jpeg)).size, c.linkPreview)
            << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(decode(ThumbnailDataFactory::videoCoverData(jpeg)).size, c.videoCover)
            << c.source.width() << "x" << c.source.height();
    }
    // A decoded frame goes through the same crop and fit.
    EXPECT_EQ(decode(ThumbnailDataFactory::videoCoverData(storefilestest::photo(1920, 1080))).size,
              QSize(456, 256));
}

// An alpha channel alone does not count, only a pixel that uses it: the fully opaque ARGB picture
// becomes a JPEG, and one half-clear pixel in the last corner of 40x30 turns it into a PNG.
TEST(ThumbnailDataFactoryTest, TransparencyDecidesTheEncoding) {
    QImage opaqueAlpha(40, 30, QImage::Format_ARGB32);
    opaqueAlpha.fill(QColor(10, 200, 30, 255));
    EXPECT_TRUE(opaqueAlpha.hasAlphaChannel());
    EXPECT_FALSE(ThumbnailDataFactory::containsTransparentPixels(opaqueAlpha));
    EXPECT_EQ(decode(imageThumbnail(encoded(opaqueAlpha, "png"))).format, "jpeg");

    QImage oneHalfPixel = opaqueAlpha;
    oneHalfPixel.setPixelColor(39, 29, QColor(10, 200, 30, 128));
    const QByteArray png = encoded(oneHalfPixel, "png");
    EXPECT_EQ(decode(imageThumbnail(png)).format, "png");

    // A link preview never keeps transparency: the picture is flattened over white.
    QImage clear(456, 264, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so a picture that was not laid over white would
    // come out near 0 instead of near 255.
    clear.fill(Qt::transparent);
    const auto preview = ThumbnailDataFactory::linkPreviewData(encoded(clear, "png"));
    ASSERT_TRUE(preview);
    const QImage flattened = QImage::fromData(*preview);
    EXPECT_EQ(flattened.size(), QSize(456, 264));
    EXPECT_GT(qGray(flattened.pixel(200, 100)), 245);
}

TEST(ThumbnailDataFactoryTest, BytesThatAreNoImageGiveNothing) {
    // The last input is a JPEG cut after 40 bytes, which starts like a picture but holds none.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArrayLiteral("plain text, no picture"), QByteArray(4096, '\0'),
          encodedPhoto(64, 64).left(40)}) {
        EXPECT_FALSE(ThumbnailDataFactory::linkPreviewData(bytes));
        EXPECT_FALSE(ThumbnailDataFactory::videoCoverData(bytes));
        EXPECT_FALSE(imageThumbnail(bytes));
    }
    EXPECT_FALSE(ThumbnailDataFactory::videoCoverData(QImage()));
    // A ratio of 0 and a box without width are refused rather than divided by.
    EXPECT_FALSE(ThumbnailDataFactory::centerCrop(storefilestest::photo(10, 10), 0));
    EXPECT_FALSE(ThumbnailDataFactory::aspectFit(storefilestest::photo(10, 10), QSizeF(0, 5)));
}

TEST(ThumbnailDataFactoryTest, ImagesAreNeverEnlarged) {
    const QImage small = storefilestest::photo(20, 10);
    // Filling the box would give 456x228; the fit only ever shrinks.
    const auto fitted = ThumbnailDataFactory::aspectFit(small, QSizeF(456, 328));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), QSize(20, 10));
    const auto decoded = ThumbnailDataFactory::thumbnailImage(encodedPhoto(20, 10, "png"), 456);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(20, 10));
    // A limit of 0 still gives a 1x1 picture, unlike the empty box for aspectFit, which gives
    // nothing.
    const auto tiny = ThumbnailDataFactory::thumbnailImage(encodedPhoto(20, 10, "png"), 0);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size(), QSize(1, 1));
}

}  // namespace
