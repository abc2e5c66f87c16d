/*
 * A table of captured texts is run through two stages: parsing to the stored rgba text, then
 * producing the ten conversions from that stored text. The suite repeats this under each locale
 * parameter, because both the C library and Qt have a locale that can change how numbers are read
 * and written. SetUp switches both and TearDown puts them back, so the tests in the rest of the
 * process are unaffected. The expected texts are compared literally, including rounding, trimming
 * and order.
 */
#include "ColorTestSupport.h"

#include "Services/ClipRecordActionResolver.h"

#include <QLocale>

#include <clocale>
#include <string>

using namespace ColorUtils;

namespace {

// A captured text, the colour text stored for it, and its ten conversions (hex, rgb,
// rgba, hsl, hwb, cmyk, lab, lch, oklab, oklch) computed from the stored text.
struct TableRow {
    // Doubles as the label of the row in failure messages.
    const char *captured;
    // Has whole-number channels, so some precision of the captured colour is lost at this point,
    // before any conversion.
    const char *stored;
    // The order is part of the expectation, because the result list is compared as a whole.
    std::array<const char *, 10> conversions;
};

// Channels are cut, not rounded, when stored: hsl(120 100% 25%) has green 0.5, 0.5 * 255 = 127.5,
// stored as 127. The conversions start from that, so the lightness comes back as 127/255/2 =
// 24.9%, not 25%. Alpha keeps its precision and is rounded for hex: 0.5 * 255 = 127.5 gives 80,
// which is 128. A translucent colour turns the rgb conversion into an rgba text and adds "/ 50%"
// to the notations from hsl onwards.
const TableRow table[] = {
    {"hsl(120 100% 25%)", "rgba(0, 127, 0, 1.0)", {"#007F00", "rgb(0, 127, 0)", "rgba(0, 127, 0, 1)", "hsl(120 100% 24.9%)", "hwb(120 0% 50.2%)", "cmyk(100% 0% 100% 50.2%)", "lab(45.93% -47.28 48.31)", "lch(45.93% 67.6 134.38)", "oklab(51.68% -0.1395 0.1071)", "oklch(51.68% 0.1759 142.5)"}},
    {"#336699", "rgba(51, 102, 153, 1.0)", {"#336699", "rgb(51, 102, 153)", "rgba(51, 102, 153, 1)", "hsl(210 50% 40%)", "hwb(210 20% 40%)", "cmyk(66.67% 33.33% 0% 40%)", "lab(41.52% -4.57 -33.48)", "lch(41.52% 33.79 262.23)", "oklab(49.93% -0.033 -0.093)", "oklch(49.93% 0.0987 250.43)"}},
    {"#f80", "rgba(255, 136, 0, 1.0)", {"#FF8800", "rgb(255, 136, 0)", "rgba(255, 136, 0, 1)", "hsl(32 100% 50%)", "hwb(32 0% 0%)", "cmyk(0% 46.67% 100% 0%)", "lab(69.4% 41.72 75.66)", "lch(69.4% 86.4 61.13)", "oklab(74.42% 0.1001 0.151)", "oklch(74.42% 0.1812 56.46)"}},
    {"#F808", "rgba(255, 136, 0, 0.5333333333333333)", {"#FF880088", "rgba(255, 136, 0, 0.533)", "rgba(255, 136, 0, 0.533)", "hsl(32 100% 50% / 53.33%)", "hwb(32 0% 0% / 53.33%)", "cmyk(0% 46.67% 100% 0% / 53.33%)", "lab(69.4% 41.72 75.66 / 53.33%)", "lch(69.4% 86.4 61.13 / 53.33%)", "oklab(74.42% 0.1001 0.151 / 53.33%)", "oklch(74.42% 0.1812 56.46 / 53.33%)"}},
    {"rgb(255 0 0 / 50%)", "rgba(255, 0, 0, 0.5)", {"#FF000080", "rgba(255, 0, 0, 0.5)", "rgba(255, 0, 0, 0.5)", "hsl(0 100% 50% / 50%)", "hwb(0 0% 0% / 50%)", "cmyk(0% 100% 100% 0% / 50%)", "lab(54.29% 80.82 69.9 / 50%)", "lch(54.29% 106.85 40.86 / 50%)", "oklab(62.8% 0.2249 0.1258 / 50%)", "oklch(62.8% 0.2577 29.23 / 50%)"}},
    {"rgba(12, 34, 56, 0.75)", "rgba(12, 34, 56, 0.75)", {"#0C2238BF", "rgba(12, 34, 56, 0.75)", "rgba(12, 34, 56, 0.75)", "hsl(210 64.71% 13.33% / 75%)", "hwb(210 4.71% 78.04% / 75%)", "cmyk(78.57% 39.29% 0% 78.04% / 75%)", "lab(12.4% -2.16 -17.16 / 75%)", "lch(12.4% 17.3 262.83 / 75%)", "oklab(24.67% -0.0168 -0.0477 / 75%)", "oklch(24.67% 0.0506 250.6 / 75%)"}},
    {"argb(0.5, 255, 0, 0)", "rgba(255, 0, 0, 0.5)", {"#FF000080", "rgba(255, 0, 0, 0.5)", "rgba(255, 0, 0, 0.5)", "hsl(0 100% 50% / 50%)", "hwb(0 0% 0% / 50%)", "cmyk(0% 100% 100% 0% / 50%)", "lab(54.29% 80.82 69.9 / 50%)", "lch(54.29% 106.85 40.86 / 50%)", "oklab(62.8% 0.2249 0.1258 / 50%)", "oklch(62.8% 0.2577 29.23 / 50%)"}},
    {"hwb(200 10% 20%)", "rgba(25, 144, 203, 1.0)", {"#1990CB", "rgb(25, 144, 203)", "rgba(25, 144, 203, 1)", "hsl(199.89 78.07% 44.71%)", "hwb(199.89 9.8% 20.39%)", "cmyk(87.68% 29.06% 0% 20.39%)", "lab(55.92% -15.46 -39.84)", "lch(55.92% 42.73 248.79)", "oklab(62.06% -0.0697 -0.1105)", "oklch(62.06% 0.1307 237.74)"}},
    {"cmyk(10% 20% 30% 40%)", "rgba(137, 122, 107, 1.0)", {"#897A6B", "rgb(137, 122, 107)", "rgba(137, 122, 107, 1)", "hsl(30 12.3% 47.84%)", "hwb(30 41.96% 46.27%)", "cmyk(0% 10.95% 21.9% 46.27%)", "lab(52.3% 4.08 10.48)", "lch(52.3% 11.24 68.72)", "oklab(58.89% 0.0112 0.0267)", "oklch(58.89% 0.0289 67.21)"}},
    {"lab(54.29% 80.82 69.9)", "rgba(254, 0, 0, 1.0)", {"#FE0000", "rgb(254, 0, 0)", "rgba(254, 0, 0, 1)", "hsl(0 100% 49.8%)", "hwb(0 0% 0.39%)", "cmyk(0% 100% 100% 0.39%)", "lab(54.09% 80.58 69.69)", "lch(54.09% 106.53 40.86)", "oklab(62.61% 0.2242 0.1255)", "oklch(62.61% 0.2569 29.23)"}},
    {"lch(60% 40 120)", "rgba(124, 153, 80, 1.0)", {"#7C9950", "rgb(124, 153, 80)", "rgba(124, 153, 80, 1)", "hsl(83.84 31.33% 45.69%)", "hwb(83.84 31.37% 40%)", "cmyk(18.95% 0% 47.71% 40%)", "lab(59.71% -19.87 34.63)", "lch(59.71% 39.93 119.85)", "oklab(64.36% -0.0632 0.084)", "oklch(64.36% 0.1051 126.93)"}},
    {"oklab(0.7 -0.1 0.1)", "rgba(118, 177, 82, 1.0)", {"#76B152", "rgb(118, 177, 82)", "rgba(118, 177, 82, 1)", "hsl(97.26 37.85% 50.78%)", "hwb(97.26 32.16% 30.59%)", "cmyk(33.33% 0% 53.67% 30.59%)", "lab(66.57% -32.69 41.62)", "lch(66.57% 52.93 128.15)", "oklab(69.84% -0.1001 0.1002)", "oklch(69.84% 0.1417 134.99)"}},
    {"oklch(70% 0.15 30 / 0.4)", "rgba(236, 118, 100, 0.4)", {"#EC766466", "rgba(236, 118, 100, 0.4)", "rgba(236, 118, 100, 0.4)", "hsl(7.94 78.16% 65.88% / 40%)", "hwb(7.94 39.22% 7.45% / 40%)", "cmyk(0% 50% 57.63% 7.45% / 40%)", "lab(63.69% 45.43 32.16 / 40%)", "lch(63.69% 55.66 35.29 / 40%)", "oklab(69.87% 0.129 0.0752 / 40%)", "oklch(69.87% 0.1493 30.23 / 40%)"}},
    {"UIColor(red: 1, green: 0.5, blue: 0, alpha: 1)", "rgba(255, 127, 0, 1.0)", {"#FF7F00", "rgb(255, 127, 0)", "rgba(255, 127, 0, 1)", "hsl(29.88 100% 50%)", "hwb(29.88 0% 0%)", "cmyk(0% 50.2% 100% 0%)", "lab(67.63% 45.97 74.75)", "lch(67.63% 87.76 58.41)", "oklab(73.04% 0.1133 0.148)", "oklch(73.04% 0.1864 52.57)"}},
    {"Color(white: 0.5)", "rgba(127, 127, 127, 1.0)", {"#7F7F7F", "rgb(127, 127, 127)", "rgba(127, 127, 127, 1)", "hsl(0 0% 49.8%)", "hwb(0 49.8% 50.2%)", "cmyk(0% 0% 0% 50.2%)", "lab(53.19% 0.01 0.01)", "lch(53.19% 0.02 53.35)", "oklab(59.65% 0 0)", "oklch(59.65% 0 89.88)"}},
    {"hsla(300, 50%, 50%, 0.333)", "rgba(191, 63, 191, 0.333)", {"#BF3FBF55", "rgba(191, 63, 191, 0.333)", "rgba(191, 63, 191, 0.333)", "hsl(300 50.39% 49.8% / 33.3%)", "hwb(300 24.71% 25.1% / 33.3%)", "cmyk(0% 67.02% 0% 25.1% / 33.3%)", "lab(49.88% 62.55 -41.41 / 33.3%)", "lch(49.88% 75.02 326.49 / 33.3%)", "oklab(59.7% 0.1837 -0.1153 / 33.3%)", "oklch(59.7% 0.2169 327.88 / 33.3%)"}},
    {"#00000000", "rgba(0, 0, 0, 0.0)", {"#00000000", "rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)", "hsl(0 0% 0% / 0%)", "hwb(0 0% 100% / 0%)", "cmyk(0% 0% 0% 100% / 0%)", "lab(0% 0 0 / 0%)", "lch(0% 0 0 / 0%)", "oklab(0% 0 0 / 0%)", "oklch(0% 0 0 / 0%)"}},
};

// The outputs of the colour conversions a colour clip captured from `captured` gets.
QStringList conversionsOf(const QString &captured, const QString &stored)
{
    // The clip lives only in memory and gets just the fields set here; no store is involved.
    ClipRecord clip;
    clip.type = ClipRecordType::color;
    clip.text = captured;
    clip.color = stored;
    QStringList texts;
    // Keeps the order in which the resolver lists the actions, so a reordered, missing or
    // additional conversion shows up as a difference.
    for (const ClipRecordAction &action : ClipRecordActionResolver::colorActions(clip))
        texts << action.output;
    return texts;
}

// Runs the whole table under the C locale and under a German one, whose decimal
// comma must neither leak into the written numbers nor break their reading.
class ColorTableTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // Called with a null pointer, setlocale only reports the current locale. Its result may be
        // overwritten by the next call, so it is copied into a string before the switch.
        previous = std::setlocale(LC_ALL, nullptr);
        // A null result means that the system lacks this locale, and the current one stays in
        // force. The test is then reported as skipped, not as passed.
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
        // Qt keeps its own default locale, independent of setlocale, so both need switching. The
        // part before the dot is taken: "de_DE.UTF-8" becomes "de_DE", while "C" has no dot and
        // stays whole.
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()).section(QLatin1Char('.'), 0, 0)));
    }
    // Also runs after a skipped SetUp. The C library returns to the saved locale, and Qt's default
    // is set to the C locale.
    void TearDown() override
    {
        std::setlocale(LC_ALL, previous.c_str());
        QLocale::setDefault(QLocale::c());
    }
    std::string previous;
};

TEST_P(ColorTableTest, StoredTextAndConversions)
{
    for (const TableRow &row : table) {
        // Adds the captured text to each failure inside the loop; without it one could not tell
        // which row failed.
        SCOPED_TRACE(row.captured);
        const auto parsed = stringToColor(QString::fromUtf8(row.captured));
        // Ends the test at the first unreadable row, because the lines below dereference the
        // result.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toRGBAString(), QString::fromUtf8(row.stored));
        QStringList expected;
        for (const char *text : row.conversions)
            expected << QString::fromUtf8(text);
        // The conversions receive the text that was just produced, as a stored clip would, and not
        // the more precise parsed channels.
        EXPECT_EQ(conversionsOf(QString::fromUtf8(row.captured), parsed->toRGBAString()), expected);
    }
}

// A reader that followed a German C locale would accept "0,5" and stop after the 0 of "0.5". The
// remaining lines check the same independence for a complete notation and for both writers.
TEST_P(ColorTableTest, DecimalCommaIsNotANumber)
{
    EXPECT_EQ(readNumber(u"0,5"), std::nullopt);
    EXPECT_EQ(readNumber(u"0.5"), 0.5);
    EXPECT_TRUE(colorNear(stringToColor(u"rgba(255, 0, 0, 0.5)"), {1, 0, 0, 0.5}));
    EXPECT_EQ(formattedNumber(0.25, 2), u"0.25");
    EXPECT_EQ(shortestNumberText(0.5), u"0.5");
}

// GoogleTest allows only letters, digits and underscores in these names, so "de_DE.UTF-8" cannot
// serve as one. The names depend on the index: a third locale would need a name of its own, since
// it would also be called "German".
INSTANTIATE_TEST_SUITE_P(Locales, ColorTableTest, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto &info) { return std::string(info.index == 0 ? "C" : "German"); });

} // namespace
