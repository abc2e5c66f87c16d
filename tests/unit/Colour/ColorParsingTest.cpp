/*
 * These tests pin down how colour notations are read and how numbers are written. A parameterized
 * suite feeds texts to stringToColor and compares the result with an expected sRGB colour, or
 * expects no colour. Smaller tests then take the pieces one by one: the strict number reader, the
 * two number writers, the readers for hue, percentage and alpha, and the functions that name a
 * notation from its text. The expectations double as the specification of the tolerated and
 * refused spellings, so a parser change that moves one of them changes what users can paste.
 */
#include "ColorTestSupport.h"

#include <limits>

using namespace ColorUtils;

namespace {

constexpr SRGBColor srgbRed{1, 0, 0, 1};

// One input text and its outcome. An empty `expected` means that the text must be refused, not
// that the result goes unchecked.
struct ParseCase {
    // Decoded as UTF-8 by the test, so a case may hold characters outside ASCII.
    const char *text;
    std::optional<SRGBColor> expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as ParseCase. Without it a failing parameter would be printed as raw bytes instead of the
// notation.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class StringToColorTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringToColorTest, ReadsTheNotation)
{
    const ParseCase &c = GetParam();
    const auto color = stringToColor(QString::fromUtf8(c.text));
    // Refusals are settled here, and the early return keeps the comparison below from
    // dereferencing an empty `expected`.
    if (!c.expected) {
        EXPECT_FALSE(color.has_value()) << "unexpected colour";
        return;
    }
    // The tolerance is about half of an 8-bit step (1/255 is roughly 0.0039). It absorbs the
    // rounding in texts such as lab(54.29% 80.82 69.9), yet still tells 127/255 from 128/255.
    EXPECT_TRUE(colorNear(color, *c.expected, 2e-3));
}

// Neighbouring cases show where a rule changes. "#f80" doubles its digits, so 8 becomes 0x88, 136.
// In "hwb(0 60% 60%)" the sum exceeds 100%, so the result is grey at 0.6 / 1.2 = 0.5. A code
// literal's red of 1 is full intensity, but 2 means 2/255; its hue of 0.5 is half a turn, 180 is
// degrees, and 1 is a full turn, hence red. Text after the closing parenthesis is refused for rgb
// and ignored for hsl. A fourth hwb value counts as alpha only after a slash; otherwise it is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Notations, StringToColorTest,
    ::testing::Values(
        // hexadecimal
        ParseCase{"#f80", SRGBColor{1, 136 / 255.0, 0, 1}}, ParseCase{"#FF8800", SRGBColor{1, 136 / 255.0, 0, 1}},
        ParseCase{"#F808", SRGBColor{1, 136 / 255.0, 0, 136 / 255.0}}, ParseCase{"  #ff0000\n", srgbRed},
        ParseCase{"#12345", std::nullopt}, ParseCase{"#", std::nullopt}, ParseCase{"#12345g", std::nullopt},
        ParseCase{"#0x1234", std::nullopt}, ParseCase{"#+12345", std::nullopt},
        // rgb
        ParseCase{"rgb(255 0 0 / 50%)", SRGBColor{1, 0, 0, 0.5}},
        ParseCase{"rgba(255, 0, 0, 0.5)", SRGBColor{1, 0, 0, 0.5}},
        ParseCase{"rgb(255,0,0,.5)", SRGBColor{1, 0, 0, 0.5}}, ParseCase{"rgba(255, 0, 0)", srgbRed},
        ParseCase{"RGB(255, 0, 0)", srgbRed}, ParseCase{"rgb(300, -5, 128)", SRGBColor{1, 0, 128 / 255.0, 1}},
        ParseCase{"rgb(100%, 50%, 0%)", SRGBColor{1, 0.5, 0, 1}}, ParseCase{"rgb(255 0 0 / 0.5 0.2)", std::nullopt},
        ParseCase{"rgb(255, 0)", std::nullopt}, ParseCase{"rgb()", std::nullopt}, ParseCase{"rgb(/)", std::nullopt},
        ParseCase{"rgb(255, 0, 0) x", std::nullopt}, ParseCase{"rgb(255, 0, 0, 0.5, 1)", std::nullopt},
        ParseCase{"rgb(0x10, 0, 0)", SRGBColor{16 / 255.0, 0, 0, 1}},
        ParseCase{"argb(0.5, 255, 0, 0)", SRGBColor{1, 0, 0, 0.5}}, ParseCase{"argb(50, 255, 0, 0)", srgbRed},
        ParseCase{"argb(255, 0, 0)", std::nullopt},
        // hsl
        ParseCase{"hsl(120, 100%, 50%)", SRGBColor{0, 1, 0, 1}}, ParseCase{"hsl(120deg 100% 50%)", SRGBColor{0, 1, 0, 1}},
        ParseCase{"hsl(120 50 50)", SRGBColor{0.25, 0.75, 0.25, 1}},
        ParseCase{"hsl(0.5turn 1 0.5)", SRGBColor{0, 1, 1, 1}}, ParseCase{"hsl(200grad 100% 50%)", SRGBColor{0, 1, 1, 1}},
        ParseCase{"hsl(3.14159265rad 100% 50%)", SRGBColor{0, 1, 1, 1}},
        ParseCase{"hsl(-120 100% 50%)", SRGBColor{0, 0, 1, 1}},
        ParseCase{"hsla(120, 100%, 50%, 0.3)", SRGBColor{0, 1, 0, 0.3}},
        ParseCase{"hsl(120, 100% 50%)", std::nullopt}, ParseCase{"hsl(0, 100%, 50%) x", srgbRed},
        ParseCase{"hsl 120 100% 50%", std::nullopt},
        // hwb
        ParseCase{"hwb(0 60% 60%)", SRGBColor{0.5, 0.5, 0.5, 1}}, ParseCase{"hwb(0, 0%, 0%)", srgbRed},
        ParseCase{"hwb(0 0% 0% 0.5)", srgbRed}, ParseCase{"hwb(0 0% 0% / 0.5)", SRGBColor{1, 0, 0, 0.5}},
        // lab, lch, oklab, oklch
        ParseCase{"lab(54.29% 80.82 69.9)", srgbRed}, ParseCase{"lab(50 20% 0)", std::nullopt},
        ParseCase{"lch(54.29% 106.85 40.86)", srgbRed},
        ParseCase{"oklab(62.8% 0.2249 0.1258)", srgbRed}, ParseCase{"oklab(0.628 0.2249 0.1258)", srgbRed},
        ParseCase{"oklch(62.8% 0.2577 29.23)", srgbRed}, ParseCase{"oklch(62.8% 25% 29)", std::nullopt},
        // cmyk
        ParseCase{"cmyk(0%, 100%, 100%, 0%)", srgbRed}, ParseCase{"cmyk(0 100 100 0)", srgbRed},
        ParseCase{"cmyk(0 1 1 0)", srgbRed}, ParseCase{"cmyk(0 1 1 0 / 0.5)", SRGBColor{1, 0, 0, 0.5}},
        ParseCase{"cmyk(0, 1, 1, 0, 50%)", SRGBColor{1, 0, 0, 0.5}}, ParseCase{"cmyk(0 1 1)", std::nullopt},
        // code literals
        ParseCase{"UIColor(red: 1, green: 0.5, blue: 0, alpha: 1)", SRGBColor{1, 0.5, 0, 1}},
        ParseCase{"NSColor(red: 255, green: 128, blue: 0, alpha: 50%)", SRGBColor{1, 128 / 255.0, 0, 0.5}},
        ParseCase{"Color(.sRGB, red: 0.2, green: 0.4, blue: 0.6, opacity: 0.8)", SRGBColor{0.2, 0.4, 0.6, 0.8}},
        ParseCase{"Color(white: 0.5)", SRGBColor{0.5, 0.5, 0.5, 1}},
        ParseCase{"Color(white: 128)", SRGBColor{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}},
        ParseCase{"UIColor(hue: 0.5, saturation: 1, brightness: 1, alpha: 1)", SRGBColor{0, 1, 1, 1}},
        ParseCase{"Color(hue: 180, saturation: 100, brightness: 100)", SRGBColor{0, 1, 1, 1}},
        ParseCase{"Color(hue: 1, saturation: 1, brightness: 1)", srgbRed},
        ParseCase{"Color(red: 51/255, green: 102/255, blue: 153/255)", SRGBColor{0.2, 0.4, 0.6, 1}},
        ParseCase{"Color(red: 1/0, green: 0, blue: 0)", std::nullopt},
        ParseCase{"Color(red: 2, green: 0, blue: 0)", SRGBColor{2 / 255.0, 0, 0, 1}},
        ParseCase{"UIColor(1, 0, 0)", srgbRed}, ParseCase{"Color(1, 0, 0, 0.5)", SRGBColor{1, 0, 0, 0.5}},
        ParseCase{"Color(1, 0)", std::nullopt},
        ParseCase{"NSColor(calibratedRed: 1, green: 0, blue: 0, alpha: 1)", std::nullopt},
        ParseCase{"Color(red: 1, green: 0, blue: 0, alpha: 0.5, opacity: 0.2)", SRGBColor{1, 0, 0, 0.5}},
        ParseCase{"Color(red: 1, green: 0, blue: 0, opacity: 0.2)", SRGBColor{1, 0, 0, 0.2}},
        ParseCase{"#colorLiteral(red: 1, green: 0, blue: 0, alpha: 1)", std::nullopt},
        // not colours
        ParseCase{"red", std::nullopt}, ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt},
        ParseCase{"hello world", std::nullopt}, ParseCase{"https://example.com/#fff", std::nullopt},
        ParseCase{"call color() later", std::nullopt}));

// Numbers are finite only: words for infinities and not-a-number never reach a
// conversion, whatever notation carries them.
TEST(ColorNumbers, NonFiniteNumbersNeverMakeAColour)
{
    // Besides the plain words, the list holds 1e999, which overflows a double, and words glued to
    // a unit such as "infdeg", "infturn" and "nan%". The refusal must therefore also hold for what
    // is left once a unit is stripped, and in each component position, not just the first.
    for (const char *text :
         {"rgb(nan, 0, 0)", "rgb(inf, 0, 0)", "rgb(255, 0, 0, nan)", "rgb(-infinity, 0, 0)", "rgb(1e999, 0, 0)",
          "hsl(nan 100% 50%)", "hsl(infdeg 100% 50%)", "hsl(120 nan% 50%)", "hwb(inf 0% 0%)", "lab(nan 0 0)",
          "lch(50 inf 0)", "oklab(0.5 nan 0)", "oklch(0.5 0.1 infturn)", "cmyk(nan 0 0 0)",
          "Color(red: nan, green: 0, blue: 0)", "Color(hue: inf, saturation: 1, brightness: 1)", "UIColor(1, inf, 0)",
          "Color(white: NaN)"})
        EXPECT_FALSE(stringToColor(QString::fromLatin1(text)).has_value()) << text;

    // An unreadable optional alpha falls back to opaque, as any other unreadable alpha does.
    EXPECT_TRUE(colorNear(stringToColor(u"hsl(120, 100%, 50%, nan)"), {0, 1, 0, 1}));
    // Huge but finite components stay defined and clamp.
    EXPECT_TRUE(stringToColor(u"lab(1e300 1e300 -1e300)").has_value());
    // 1e300 / 255 is still far above 1, so the red channel ends at its upper limit.
    EXPECT_TRUE(colorNear(stringToColor(u"rgb(1e300, 0, 0)"), {1, 0, 0, 1}));
}

// The whole text has to be one number. Surrounding spaces are refused here, so a caller that
// tolerates them, as parseHslHue does with " 1.25turn ", has to remove them before the number is
// read.
TEST(ColorNumbers, ReadNumberFollowsTheCLocaleGrammar)
{
    EXPECT_EQ(readNumber(u"0.5"), 0.5);
    EXPECT_EQ(readNumber(u".5"), 0.5);
    // A single leading plus is accepted; the list of bad texts below shows that a second sign is
    // not.
    EXPECT_EQ(readNumber(u"+2"), 2.0);
    EXPECT_EQ(readNumber(u"-1e2"), -100.0);
    // Hexadecimal integers are part of the grammar: 1 * 16 + 10 = 26. This is also what lets
    // "rgb(0x10, 0, 0)" give a red of 16.
    EXPECT_EQ(readNumber(u"0x1A"), 26.0);
    // The exponent after p is a power of two: 1 * 2^3 = 8.
    EXPECT_EQ(readNumber(u"0x1p3"), 8.0);
    // The refused texts cover empty input, a decimal comma, spaces on either side, an exponent or
    // hexadecimal prefix without digits, doubled signs, the non-finite words, overflow (1e400) and
    // a decimal digit from outside ASCII. Accepting just the readable beginning, such as the 1 of
    // "1e", would break these cases.
    for (const char16_t *bad : {u"", u"0,5", u" 1", u"1 ", u"1e", u"--1", u"+-1", u"0x", u"inf", u"nan", u"NAN(1)",
                                u"infinity", u"1e400", u"٣"})
        EXPECT_FALSE(readNumber(QStringView(bad)).has_value()) << QString::fromUtf16(bad).toStdString();
}

// The second argument is the largest number of decimals, not a fixed one. Zeros are trimmed only
// behind the decimal point, which is why 100 keeps both of its own.
TEST(ColorNumbers, FormattedNumberTrimsZeros)
{
    EXPECT_EQ(formattedNumber(0.5, 3), u"0.5");
    EXPECT_EQ(formattedNumber(1, 3), u"1");
    EXPECT_EQ(formattedNumber(100, 2), u"100");
    // Rounding to two decimals leaves 0.00, which then loses its zeros and its point.
    EXPECT_EQ(formattedNumber(0.00000005, 2), u"0");
    // The sign survives rounding: -0.001 becomes -0.00 and is trimmed to "-0". Callers that must
    // not show a negative zero cannot rely on this function for it.
    EXPECT_EQ(formattedNumber(-0.001, 2), u"-0");
    EXPECT_EQ(formattedNumber(0.125, 2), u"0.12"); // the binary value of 0.125 is exact: ties to even
    // Large values are written out in full, never in exponent form.
    EXPECT_EQ(formattedNumber(1e20, 2), u"100000000000000000000");
    // A 1 followed by 300 zeros. A fixed-size buffer meant for ordinary numbers would not hold
    // this.
    EXPECT_EQ(formattedNumber(1e300, 2).size(), 301);
    EXPECT_EQ(formattedNumber(std::numeric_limits<double>::quiet_NaN(), 2), u"nan");
}

// Unlike formattedNumber, this writer takes no precision. It gives as many digits as are needed to
// read the same double back, and keeps at least one decimal, so whole numbers end in ".0".
TEST(ColorNumbers, ShortestNumberText)
{
    EXPECT_EQ(shortestNumberText(1), u"1.0");
    EXPECT_EQ(shortestNumberText(0), u"0.0");
    EXPECT_EQ(shortestNumberText(0.5), u"0.5");
    EXPECT_EQ(shortestNumberText(0.25), u"0.25");
    // 128/255 has no short decimal form, so 16 decimals are needed to identify the double.
    EXPECT_EQ(shortestNumberText(128 / 255.0), u"0.5019607843137255");
    EXPECT_EQ(shortestNumberText(0.0001), u"0.0001");
    // The notation switches to an exponent between 0.0001 and 0.00001, and the exponent has at
    // least two digits.
    EXPECT_EQ(shortestNumberText(0.00001), u"1e-05");
}

// Hues come back as a fraction of a turn, wrapped into one turn: 90deg is 90/360 = 0.25, 100grad
// is 100/400 = 0.25, and a number without a unit counts as degrees.
TEST(ColorComponentReaders, HueUnitsAndPercentages)
{
    EXPECT_NEAR(*parseHslHue(u"90deg"), 0.25, 1e-12);
    // Surrounding spaces are tolerated, and the whole turn is dropped: 1.25 - 1 = 0.25.
    EXPECT_NEAR(*parseHslHue(u" 1.25turn "), 0.25, 1e-12);
    EXPECT_NEAR(*parseHslHue(u"100grad"), 0.25, 1e-12);
    // Negative angles wrap upwards: -90/360 = -0.25, plus one turn is 0.75.
    EXPECT_NEAR(*parseHslHue(u"-90"), 0.75, 1e-12);
    EXPECT_NEAR(*parseHslHue(u"450"), 0.25, 1e-12);
    // A unit without a number is no hue; it must not be read as zero.
    EXPECT_FALSE(parseHslHue(u"deg").has_value());
    EXPECT_EQ(parseUnitPercentLike(u"150%"), 1.5); // percentages are not clamped
    EXPECT_EQ(parseUnitPercentLike(u"-0.5"), -0.5);
    // Without a percent sign, 50 is too large for a unit value and is read as a percentage, 50/100
    // = 0.5.
    EXPECT_EQ(parseUnitPercentLike(u"50"), 0.5);
    // This reading is capped, unlike the one with a percent sign: 500/100 = 5 becomes 1.
    EXPECT_EQ(parseUnitPercentLike(u"500"), 1.0);
    EXPECT_EQ(parseAlphaUnit(u"x"), std::nullopt);
}

// The first group asks for a format from the opening of the text and does not care whether the
// rest is a colour: "#xyz" counts as hex and "cmyk(" as cmyk. The second group, with
// getColorFormat, looks a little further and returns a display name instead of an enum value.
TEST(ColorNotationNames, InferredFormatLooksAtBeginningsOnly)
{
    // Outer spaces and letter case do not matter, and the rgba spelling maps to the same value as
    // rgb.
    EXPECT_EQ(inferredColorFormat(u"  RGBA(1,2,3) "), ColorFormat::rgb);
    EXPECT_EQ(inferredColorFormat(u"#xyz"), ColorFormat::hex);
    EXPECT_EQ(inferredColorFormat(u"hsla(1 2 3)"), ColorFormat::hsl);
    // The oklab and oklch names contain lab and lch, so a match anywhere in the text, instead of
    // at its beginning, would confuse the pairs.
    EXPECT_EQ(inferredColorFormat(u"OKLab(1 2 3)"), ColorFormat::oklab);
    EXPECT_EQ(inferredColorFormat(u"oklch(1 2 3)"), ColorFormat::oklch);
    EXPECT_EQ(inferredColorFormat(u"lab(1 2 3)"), ColorFormat::lab);
    EXPECT_EQ(inferredColorFormat(u"lch(1 2 3)"), ColorFormat::lch);
    EXPECT_EQ(inferredColorFormat(u"cmyk("), ColorFormat::cmyk);
    EXPECT_EQ(inferredColorFormat(u"hwb("), ColorFormat::hwb);
    // stringToColor reads argb texts and UIColor literals, but neither has a ColorFormat of its
    // own, so there is nothing to infer.
    EXPECT_EQ(inferredColorFormat(u"argb(1,2,3,4)"), std::nullopt);
    EXPECT_EQ(inferredColorFormat(u"UIColor(white: 1)"), std::nullopt);

    // A missing closing parenthesis is enough for getColorFormat to give no name, where
    // inferredColorFormat is content with the opening.
    EXPECT_EQ(getColorFormat(u"rgb(1, 2, 3"), std::nullopt);
    // The lone sign gets a name even though stringToColor refuses it, so a name is no proof of a
    // readable colour.
    EXPECT_EQ(getColorFormat(u"#"), QStringLiteral("HEX"));
    EXPECT_EQ(getColorFormat(u"rgba(1, 2, 3, 1)"), QStringLiteral("RGBA"));
    EXPECT_EQ(getColorFormat(u"NSColor(white: 1)"), QStringLiteral("NSColor"));
    // The NSColor literal has a name, the Color literal has none, although both can be parsed.
    EXPECT_EQ(getColorFormat(u"Color(red: 1, green: 0, blue: 0)"), std::nullopt);
    EXPECT_EQ(getColorFormat(u"argb(1, 2, 3, 4)"), std::nullopt);
    EXPECT_EQ(getColorFormat(u"  "), std::nullopt);
}

TEST(ColorFormatRaw, RoundTripsEveryCase)
{
    // Running over allColorFormats means that a format added to that list is checked here without
    // further edits.
    for (ColorFormat format : allColorFormats)
        EXPECT_EQ(colorFormatFromRaw(rawValue(format)), format);
    EXPECT_EQ(rawValue(ColorFormat::oklch), u"oklch");
    // Raw values are matched exactly, with neither case folding nor trimming, unlike the notation
    // readers above.
    EXPECT_EQ(colorFormatFromRaw(u"HEX"), std::nullopt);
    EXPECT_EQ(colorFormatFromRaw(u" hex"), std::nullopt);
}

} // namespace
