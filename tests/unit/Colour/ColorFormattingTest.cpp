/*
 * Pins down the text each colour format produces and the colour maths beneath it. allNotations
 * runs one colour through the formats in allColorFormats, and the tests compare the result with
 * literal strings, then feed the writers' output back through stringToColor to check the round
 * trip. Two rgba writers are compared throughout: rgbaString for display and toRGBAString for the
 * stored form, which differ in rounding and in how they write alpha. The ColorMaths test checks
 * the conversions as numbers, through expectNear, before any text rounding.
 */
#include "ColorTestSupport.h"

#include <QStringList>

#include <array>

using namespace ColorUtils;

namespace {

// The result follows the order of allColorFormats, so the expected lists depend on that order.
// rgba is not a format of its own and has to be checked separately.
QStringList allNotations(const SRGBColor &color)
{
    QStringList texts;
    for (ColorFormat format : allColorFormats)
        texts << formatColorString(color, format);
    return texts;
}

TEST(ColorFormatting, OpaqueRed)
{
    const SRGBColor red{1, 0, 0, 1};
    EXPECT_EQ(allNotations(red),
              (QStringList{"#FF0000", "rgb(255, 0, 0)", "hsl(0 100% 50%)", "hwb(0 0% 0%)", "cmyk(0% 100% 100% 0%)",
                           "lab(54.29% 80.82 69.9)", "lch(54.29% 106.85 40.86)", "oklab(62.8% 0.2249 0.1258)",
                           "oklch(62.8% 0.2577 29.23)"}));
    EXPECT_EQ(rgbaString(red), u"rgba(255, 0, 0, 1)");
    EXPECT_EQ(red.toRGBAString(), u"rgba(255, 0, 0, 1.0)");
}

TEST(ColorFormatting, TranslucentAndNearlyOpaque)
{
    const SRGBColor half{1, 0, 0, 0.5};
    // 0.5 × 255 = 127.5 rounds up to 128, which is 80 in hex.
    EXPECT_EQ(formatColorString(half, ColorFormat::hex), u"#FF000080");
    EXPECT_EQ(formatColorString(half, ColorFormat::rgb), u"rgba(255, 0, 0, 0.5)");
    EXPECT_EQ(formatColorString(half, ColorFormat::hsl), u"hsl(0 100% 50% / 50%)");
    EXPECT_EQ(formatColorString(half, ColorFormat::cmyk), u"cmyk(0% 100% 100% 0% / 50%)");
    EXPECT_EQ(formatColorString(half, ColorFormat::oklch), u"oklch(62.8% 0.2577 29.23 / 50%)");

    // Close enough to 1 to count as opaque, so the alpha pair is dropped.
    EXPECT_EQ(formatColorString(SRGBColor{1, 0, 0, 0.99995}, ColorFormat::hex), u"#FF0000");
    const SRGBColor almost{1, 0, 0, 0.999};
    // 0.999 × 255 = 254.7 rounds to FF, yet the pair is still written: opacity is judged on the
    // alpha value, not on the rounded byte.
    EXPECT_EQ(formatColorString(almost, ColorFormat::hex), u"#FF0000FF");
    EXPECT_EQ(formatColorString(almost, ColorFormat::rgb), u"rgba(255, 0, 0, 0.999)");
    EXPECT_EQ(formatColorString(almost, ColorFormat::hsl), u"hsl(0 100% 50% / 99.9%)");
}

TEST(ColorFormatting, SteelBlueAndTheExtremes)
{
    // The channels make the derived values easy to check. For cmyk, K = 1 - 0.6 = 40%, C = (0.6 -
    // 0.2) / 0.6 = 66.67% and M = (0.6 - 0.4) / 0.6 = 33.33%. For hsl, the lightness is (0.2 +
    // 0.6) / 2 = 40%.
    EXPECT_EQ(allNotations({0.2, 0.4, 0.6, 1}),
              (QStringList{"#336699", "rgb(51, 102, 153)", "hsl(210 50% 40%)", "hwb(210 20% 40%)",
                           "cmyk(66.67% 33.33% 0% 40%)", "lab(41.52% -4.57 -33.48)", "lch(41.52% 33.79 262.23)",
                           "oklab(49.93% -0.033 -0.093)", "oklch(49.93% 0.0987 250.43)"}));
    const SRGBColor white{1, 1, 1, 1};
    // White is not exactly neutral in this Lab conversion: a is 0.0169 and b is 0.0227, and both
    // round to 0.02.
    EXPECT_EQ(formatColorString(white, ColorFormat::lab), u"lab(100% 0.02 0.02)");
    EXPECT_EQ(formatColorString(white, ColorFormat::oklab), u"oklab(100% 0 0)");
    const SRGBColor black{0, 0, 0, 1};
    EXPECT_EQ(formatColorString(black, ColorFormat::hsl), u"hsl(0 0% 0%)");
    EXPECT_EQ(formatColorString(black, ColorFormat::hwb), u"hwb(0 0% 100%)");
    // Black makes 1 - K zero, which is the divisor for the other three inks, so they are expected
    // to be 0.
    EXPECT_EQ(formatColorString(black, ColorFormat::cmyk), u"cmyk(0% 0% 0% 100%)");
    EXPECT_EQ(formatColorString(black, ColorFormat::lch), u"lch(0% 0 0)");
    EXPECT_EQ(formatColorString(black, ColorFormat::oklch), u"oklch(0% 0 0)");
}

TEST(ColorFormatting, StoredTextForms)
{
    const SRGBColor grey{0.5, 0.5, 0.5, 1};
    // The stored form truncates and the display form rounds: 0.5 × 255 = 127.5 gives 127 here and
    // 128 below.
    EXPECT_EQ(grey.toRGBAString(), u"rgba(127, 127, 127, 1.0)");
    EXPECT_EQ(rgbaString(grey), u"rgba(128, 128, 128, 1)");

    const SRGBColor clear{0, 0, 0, 0};
    EXPECT_EQ(formatColorString(clear, ColorFormat::hex), u"#00000000");
    EXPECT_EQ(formatColorString(clear, ColorFormat::rgb), u"rgba(0, 0, 0, 0)");
    EXPECT_EQ(formatColorString(clear, ColorFormat::hsl), u"hsl(0 0% 0% / 0%)");
    EXPECT_EQ(clear.toRGBAString(), u"rgba(0, 0, 0, 0.0)");

    // The stored alpha keeps full double precision and may use an exponent, so a reader of stored
    // text has to accept both.
    EXPECT_EQ((SRGBColor{1, 0, 0, 128 / 255.0}).toRGBAString(), u"rgba(255, 0, 0, 0.5019607843137255)");
    EXPECT_EQ((SRGBColor{1, 0, 0, 0.00001}).toRGBAString(), u"rgba(255, 0, 0, 1e-05)");

    // Colours without an sRGB form give no text, or the empty stored text.
    EXPECT_EQ(toRGBAString(std::nullopt), QString());
    EXPECT_EQ(formatColorString(std::optional<SRGBColor>(), ColorFormat::hex), std::nullopt);
    // A default-constructed QColor is invalid and has no channels to convert.
    EXPECT_EQ(SRGBColor::fromQColor(QColor()), std::nullopt);
    EXPECT_TRUE(colorNear(SRGBColor::fromQColor(QColor(255, 0, 0)), {1, 0, 0, 1}));
}

// Everything any writer produces reads back to the same colour within one channel step.
TEST(ColorFormatting, EveryOutputParsesBack)
{
    for (const SRGBColor &color : {SRGBColor{1, 0, 0, 1}, SRGBColor{0.2, 0.4, 0.6, 1}, SRGBColor{0.5, 0.5, 0.5, 0.5},
                                   SRGBColor{0.9, 0.7, 0.1, 0.25}, SRGBColor{0, 0, 0, 1}, SRGBColor{1, 1, 1, 1}}) {
        QStringList texts = allNotations(color);
        texts << rgbaString(color) << color.toRGBAString();
        // A full step is needed because truncation can lose almost 1/255; 0.5 stored as 127 reads
        // back as 0.498.
        for (const QString &text : texts)
            EXPECT_TRUE(colorNear(stringToColor(text), color, 1.0 / 255 + 1e-9)) << text.toStdString();
    }
    EXPECT_EQ(stringToColor(u""), std::nullopt);
}

void expectNear(std::array<double, 3> actual, std::array<double, 3> expected, double tolerance)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(ColorMaths, ReferenceValues)
{
    // These are the D65 white point coordinates scaled so that Y is about 1.
    const XYZ white = srgbToXYZD65(1, 1, 1);
    expectNear({white.x, white.y, white.z}, {0.95047, 1.0000001, 1.08883}, 1e-6);
    const LabComponents whiteLab = labComponents({1, 1, 1, 1});
    expectNear({whiteLab.lightness, whiteLab.aComponent, whiteLab.bComponent}, {100.0002, 0.0169, 0.0227}, 1e-4);

    // Going back from Lab white, red falls just short of 1, the counterpart of the small a and b
    // values above.
    const RGB fromLab = labToSRGB(100, 0, 0);
    EXPECT_NEAR(fromLab.red, 0.99980, 1e-5);
    EXPECT_EQ(fromLab.green, 1); // both reach the clamp
    EXPECT_EQ(fromLab.blue, 1);

    // Oklab lightness runs from 0 to 1 here, while Lab lightness runs from 0 to 100.
    const RGB fromOklab = oklabToSRGB(1, 0, 0);
    expectNear({fromOklab.red, fromOklab.green, fromOklab.blue}, {1, 1, 1}, 1e-6);
    const LabComponents redOklab = oklabComponents({1, 0, 0, 1});
    expectNear({redOklab.lightness, redOklab.aComponent, redOklab.bComponent}, {0.62796, 0.22486, 0.12585}, 1e-5);

    // The hue is a fraction of a full turn, not degrees.
    const RGB steel = hslToRGB(210.0 / 360, 0.5, 0.4);
    expectNear({steel.red, steel.green, steel.blue}, {0.2, 0.4, 0.6}, 1e-9);

    // Whiteness and blackness add up to 1.2, more than the whole, so they are scaled down: 0.6 /
    // 1.2 = 0.5 grey, whatever the hue.
    for (double hue : {0.0, 0.3, 0.7}) {
        const RGB grey = hwbToRGB(hue, 0.6, 0.6);
        expectNear({grey.red, grey.green, grey.blue}, {0.5, 0.5, 0.5}, 1e-12);
    }
    // Out-of-range channels count as 0 or 1.
    const XYZ over = srgbToXYZD65(2, -1, 1);
    const XYZ clamped = srgbToXYZD65(1, 0, 1);
    // Exact equality is intended: once clamped, both calls work on the same numbers.
    EXPECT_EQ(over.x, clamped.x);
    EXPECT_EQ(oklabComponents({2, -1, 1, 1}).lightness, oklabComponents({1, 0, 1, 1}).lightness);
}

} // namespace
