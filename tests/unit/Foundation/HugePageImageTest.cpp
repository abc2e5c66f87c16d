// Images whose pixels live in their own huge-page mapping: usable as any
// image, copied on write, unmapped with their last copy.
#include "Utils/Images/HugePageImage.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The line of /proc/self/smaps that follows the mapping holding `address`
// and starts with `field`; empty when no mapping holds it.
QByteArray smapsField(const void* address, const QByteArray& field) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    // Each mapping is a header line followed by its field lines, so `inside` holds from one header
    // to the next.
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's first line: "start-end perms ...", in hex.
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool ok1 = false, ok2 = false;
        const auto start = dash > 0 ? std::uintptr_t(line.left(dash).toULongLong(&ok1, 16)) : 0;
        const auto end = space > dash ? std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16)) : 0;
        // Only a header has two hex numbers around its first dash. For "7f10-7f30 rw-p" the dash
        // is at 4 and the space at 9, giving 0x7f10 up to but not including 0x7f30.
        if (ok1 && ok2) {
            inside = at >= start && at < end;
        } else if (inside && line.startsWith(field)) {
            // Folds the padding between name and value to one space, so callers can compare whole
            // lines.
            return line.simplified();
        }
    }
    return {};
}

bool systemOffersHugePages() {
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    // The kernel puts brackets around the setting in force, so "madvise" counts as offered too. A
    // file that cannot be opened counts as not offered.
    return enabled.open(QIODevice::ReadOnly) && !enabled.readAll().contains("[never]");
}

}  // namespace

TEST(HugePageImage, AnImageInHugePagesDrawsCopiesOnWriteAndIsUnmappedWithItsLastCopy) {
    const QSize size(1316, 360);
    QImage image = HugePageImage::create(size, QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // Rows are packed without padding: 1316 pixels of 4 bytes make 5264 bytes.
    EXPECT_EQ(image.bytesPerLine(), size.width() * 4);
    const uchar* bits = image.constBits();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bits) % HugePageImage::hugePageSize, 0u);
    if (systemOffersHugePages()) {
        EXPECT_EQ(smapsField(bits, "THPeligible:"), "THPeligible: 1");
    }

    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(10, 10, 20, 20), Qt::red);
    }
    EXPECT_EQ(image.constBits(), bits) << "drawing must not move the pixels out of their mapping";
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));

    QImage copy = image;
    // The copy shares the pixels until this write, which gives it a buffer of its own. `image` is
    // then again the sole holder of the mapping.
    copy.setPixel(100, 100, qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(copy.pixel(100, 100), qRgb(0, 0, 255));

    // Shows that the mapping can be found while the image lives; otherwise the empty answer below
    // would prove nothing. From here `bits` serves as an address only and must not be read
    // through.
    ASSERT_FALSE(smapsField(bits, "Size:").isEmpty());
    image = QImage();
    EXPECT_TRUE(smapsField(bits, "Size:").isEmpty()) << "the mapping outlived the image";
}

TEST(HugePageImage, EmptyOrImpossibleSizesGiveOrdinaryImages) {
    // An empty or negative size gives a null image, and zero bytes give no memory, instead of a
    // failed mapping.
    EXPECT_TRUE(HugePageImage::create(QSize(0, 10), QImage::Format_ARGB32_Premultiplied).isNull());
    EXPECT_TRUE(HugePageImage::create(QSize(-5, 10), QImage::Format_ARGB32_Premultiplied).isNull());
    EXPECT_EQ(HugePageImage::allocate(0).data, nullptr);
}
