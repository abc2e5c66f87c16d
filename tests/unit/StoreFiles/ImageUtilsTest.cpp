/*
 * Checks two ways of recognising an image, by file extension and by content. The content checks
 * pass nothing but bytes, mostly encoded on the spot from an 8 by 6 picture, so the answer can
 * only come from the data.
 */
#include "Utils/Images/ImageUtils.h"

#include "TestImages.h"

#include <gtest/gtest.h>

namespace {

QByteArray encodedImage(const char* format) {
    return storefilestest::encodedPhoto(8, 6, format);
}

TEST(ImageUtilsTest, ImageFileExtensions) {
    // Letter case and dots at either end do not count: "..png.." is taken as png.
    for (const char* yes : {"png", ".PNG", "jpg", "JPEG", "gif", "tif", "webp", "heic", "avif", "..png.."}) {
        EXPECT_TRUE(ImageUtils::isImageFileExtension(QString::fromLatin1(yes))) << yes;
    }
    for (const char* no : {"", ".", "..", "txt", "pdf", "mp4", "zip"}) {
        EXPECT_FALSE(ImageUtils::isImageFileExtension(QString::fromLatin1(no))) << no;
    }
}

TEST(ImageUtilsTest, DetectsTheTypeFromBytesOnly) {
    EXPECT_EQ(ImageUtils::detectedImageExtension(encodedImage("png")), "png");
    // The format's own name comes back, not the short file ending: jpeg and not jpg, and below
    // tiff and not tif.
    EXPECT_EQ(ImageUtils::detectedImageExtension(encodedImage("jpeg")), "jpeg");
    EXPECT_EQ(ImageUtils::detectedImageExtension(storefilestest::tinyGif()), "gif");
    EXPECT_EQ(ImageUtils::detectedImageExtension(encodedImage("bmp")), "bmp");
    EXPECT_EQ(ImageUtils::detectedImageExtension(encodedImage("tiff")), "tiff");
    EXPECT_EQ(ImageUtils::detectedImageExtension(QByteArrayLiteral("hello, this is plain text")),
              std::nullopt);
    EXPECT_EQ(ImageUtils::detectedImageExtension(QByteArray()), std::nullopt);
}

}  // namespace
