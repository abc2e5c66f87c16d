/*
 * Checks two sets of text helpers: byte counts turned into short decimal sizes, and URLs turned
 * into short host texts. Number formatting follows the locale passed in, while the word for zero
 * follows the shared interface language.
 */
#include "Utils/Text/DataSizeUtils.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Text/URLUtils.h"

#include <gtest/gtest.h>

namespace {

// Rounding can carry into the next unit: 999'499 bytes stay 999 KB, but 999'999 would round to
// 1000 KB and so read 1 MB. Sizes of 1 and 499 bytes show as 1 KB, not as nothing. Gigabytes are
// the last unit, hence 1,500 GB.
TEST(DataSizeUtilsTest, DecimalUnitsFromKilobytesToGigabytes) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {1, "1 KB"},             {499, "1 KB"},
        {1000, "1 KB"},          {1499, "1 KB"},        {1500, "2 KB"},
        {999'499, "999 KB"},     {999'999, "1 MB"},     {1'000'000, "1 MB"},
        {1'550'000, "1.6 MB"},   {12'345'678, "12.3 MB"}, {999'960'000, "1 GB"},
        {2'345'678'900, "2.35 GB"}, {1'500'000'000'000, "1,500 GB"}, {-2000, "-2 KB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataSizeUtils::formatBytesToReadableSize(c.bytes, english).toStdString(), c.text)
            << c.bytes;
    }
}

TEST(DataSizeUtilsTest, NumbersFollowTheLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(DataSizeUtils::formatBytesToReadableSize(1'550'000, german), "1,6 MB");
    // A zero decimal is dropped, so no "2,0 MB".
    EXPECT_EQ(DataSizeUtils::formatBytesToReadableSize(2'000'000, german), "2 MB");
}

TEST(DataSizeUtilsTest, NothingIsNamedInTheInterfaceLanguage) {
    L10n& l10n = L10n::shared();
    const QString before = l10n.language();
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"en", "Zero KB"}, {"de", "Null KB"}, {"zh", "零 KB"}, {"ja", "0 KB"}, {"ko", "0 KB"},
    };
    for (const auto& c : cases) {
        l10n.setLanguage(QString::fromLatin1(c.language));
        // Whatever locale formats the numbers.
        EXPECT_EQ(DataSizeUtils::formatBytesToReadableSize(0, QLocale(QLocale::English)), QString::fromUtf8(c.text))
            << c.language;
        EXPECT_EQ(DataSizeUtils::formatBytesToReadableSize(0, QLocale(QLocale::German)), QString::fromUtf8(c.text))
            << c.language;
    }
    // The language is shared by the whole process, so later tests would otherwise run in the last
    // one set here.
    l10n.setLanguage(before);
}

TEST(URLUtilsTest, HostPortAndPath) {
    const QUrl withPort(QStringLiteral("https://www.example.com:8080/a/b"));
    EXPECT_EQ(URLUtils::displayHostPort(withPort), "example.com:8080");
    EXPECT_EQ(URLUtils::displayHostPortWithPath(withPort), "example.com:8080/a/b");
    EXPECT_EQ(URLUtils::displayHostPortWithPath(QUrl(QStringLiteral("https://www.example.com/"))),
              "example.com");
    EXPECT_EQ(URLUtils::displayHostPort(QUrl(QStringLiteral("https://wwwx.example.com"))),
              "wwwx.example.com");
    EXPECT_EQ(URLUtils::displayHostPortWithPath(QUrl(QStringLiteral("https://h.org/a%20b"))),
              "h.org/a b");
    EXPECT_EQ(URLUtils::displayHostPort(QUrl::fromLocalFile(QStringLiteral("/tmp/x"))), "");
}

}  // namespace
