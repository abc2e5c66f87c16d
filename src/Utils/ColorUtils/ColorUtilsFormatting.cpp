/*
 * Writes an SRGBColor as text in the notation chosen by a ColorFormat, joining QString pieces.
 * formatColorString dispatches to one formatter, which derives its components from the sRGB
 * channels and sends numbers through formattedNumber or percent. The space-separated notations end
 * in closing(), which adds the alpha only to translucent colours. The functions keep no state, so
 * calls may come in any order.
 */
#include "Utils/ColorUtils/ColorUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ColorUtils {

namespace {

bool isOpaque(double alpha)
{
    return std::fabs(alpha - 1) < 0.0001;
}

// Takes a fraction, not a percentage: 0.25 becomes "25%".
QString percent(double fraction)
{
    return formattedNumber(fraction * 100, 2) + QLatin1Char('%');
}

// " / A%" before the closing ")" of a translucent colour.
QString closing(double alpha)
{
    if (isOpaque(alpha))
        return QStringLiteral(")");
    return QStringLiteral(" / ") + percent(alpha) + QLatin1Char(')');
}

// Callers must rule out a zero delta first. The offsets 2 and 4 place green and blue a third of a
// circle apart: (0, 1, 0.5) gives 2.5 and so 150 degrees, (0.5, 0, 1) gives 4.5 and so 270.
double hueDegrees(double red, double green, double blue, double largest, double delta)
{
    double sector;
    if (largest == red)
        sector = std::fmod((green - blue) / delta, 6.0);
    else if (largest == green)
        sector = (blue - red) / delta + 2;
    else
        sector = (red - green) / delta + 4;
    return normalizedDegrees(60 * sector);
}

struct HSLValues {
    double hue = 0; // degrees
    double saturation = 0;
    double lightness = 0;
};

HSLValues hsl(const SRGBColor &c)
{
    const double largest = std::max({c.red, c.green, c.blue});
    const double smallest = std::min({c.red, c.green, c.blue});
    const double delta = largest - smallest;
    const double lightness = (largest + smallest) / 2;
    // Returns before the divisions for greys, where delta is 0; hue and saturation are then
    // reported as 0.
    if (!(delta > 0))
        return {0, 0, lightness};
    // The divisor is the widest channel spread possible at this lightness. (0.75, 0.25, 0.25) has
    // delta 0.5 and lightness 0.5, so saturation is 0.5.
    const double saturation = delta / (1 - std::fabs(2 * lightness - 1));
    return {hueDegrees(c.red, c.green, c.blue, largest, delta), clampUnit(saturation), clampUnit(lightness)};
}

// Padding keeps small values two digits wide, so 10 gives "0A". Values must lie in 0 to 255, as
// channelByte ensures, or the text grows past two digits.
QString hexByte(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString formatHex(const SRGBColor &c)
{
    QString text = QLatin1Char('#') + hexByte(channelByte(c.red)) + hexByte(channelByte(c.green))
                   + hexByte(channelByte(c.blue));
    if (!isOpaque(c.alpha))
        text += hexByte(channelByte(c.alpha));
    return text;
}

QString rgbChannels(const SRGBColor &c)
{
    return QString::number(channelByte(c.red)) + QLatin1String(", ") + QString::number(channelByte(c.green))
           + QLatin1String(", ") + QString::number(channelByte(c.blue));
}

QString formatRGB(const SRGBColor &c)
{
    if (isOpaque(c.alpha))
        return QLatin1String("rgb(") + rgbChannels(c) + QLatin1Char(')');
    // The translucent form writes alpha as a decimal and not as a percentage.
    return rgbaString(c);
}

QString formatHSL(const SRGBColor &c)
{
    const HSLValues v = hsl(c);
    return QLatin1String("hsl(") + formattedNumber(v.hue, 2) + QLatin1Char(' ') + percent(v.saturation)
           + QLatin1Char(' ') + percent(v.lightness) + closing(c.alpha);
}

// Whiteness and blackness come straight from the extreme channels: (0.75, 0.25, 0.25) gives "hwb(0
// 25% 25%)".
QString formatHWB(const SRGBColor &c)
{
    const double largest = std::max({c.red, c.green, c.blue});
    const double smallest = std::min({c.red, c.green, c.blue});
    return QLatin1String("hwb(") + formattedNumber(hsl(c).hue, 2) + QLatin1Char(' ') + percent(smallest)
           + QLatin1Char(' ') + percent(1 - largest) + closing(c.alpha);
}

QString formatCMYK(const SRGBColor &c)
{
    double k = 1 - std::max({c.red, c.green, c.blue});
    double cyan = 0, magenta = 0, yellow = 0;
    // Keeps 1 - k away from zero; pure black skips the divisions and has no coloured ink. (0.25,
    // 0.5, 0.5) has k = 0.5 and gives "cmyk(50% 0% 0% 50%)".
    if (k < 1) {
        cyan = clampUnit((1 - c.red - k) / (1 - k));
        magenta = clampUnit((1 - c.green - k) / (1 - k));
        yellow = clampUnit((1 - c.blue - k) / (1 - k));
        // Only the printed k is raised to 0. The divisions above had to use the unlimited value.
        if (k < 0)
            k = 0;
    } else {
        k = 1;
    }
    return QLatin1String("cmyk(") + percent(cyan) + QLatin1Char(' ') + percent(magenta) + QLatin1Char(' ')
           + percent(yellow) + QLatin1Char(' ') + percent(k) + closing(c.alpha);
}

double chroma(const LabComponents &lab)
{
    return std::sqrt(lab.aComponent * lab.aComponent + lab.bComponent * lab.bComponent);
}

// Converts radians to degrees and wraps the negative half of atan2's range, so a = -1, b = -1
// gives 225 and not -135.
double hueOf(const LabComponents &lab)
{
    return normalizedDegrees(std::atan2(lab.bComponent, lab.aComponent) * 180 / std::numbers::pi);
}

// Lightness gets a literal "%" because it is already on a percentage scale, and is kept from going
// below 0. It has no upper limit here.
QString formatLab(const SRGBColor &c)
{
    const LabComponents lab = labComponents(c);
    return QLatin1String("lab(") + formattedNumber(std::max(lab.lightness, 0.0), 2) + QLatin1String("% ")
           + formattedNumber(lab.aComponent, 2) + QLatin1Char(' ') + formattedNumber(lab.bComponent, 2)
           + closing(c.alpha);
}

QString formatLCH(const SRGBColor &c)
{
    const LabComponents lab = labComponents(c);
    return QLatin1String("lch(") + formattedNumber(std::max(lab.lightness, 0.0), 2) + QLatin1String("% ")
           + formattedNumber(chroma(lab), 2) + QLatin1Char(' ') + formattedNumber(hueOf(lab), 2) + closing(c.alpha);
}

// Here lightness is a fraction, so it goes through percent(). The small a and b values get four
// decimals.
QString formatOKLab(const SRGBColor &c)
{
    const LabComponents lab = oklabComponents(c);
    return QLatin1String("oklab(") + percent(lab.lightness) + QLatin1Char(' ') + formattedNumber(lab.aComponent, 4)
           + QLatin1Char(' ') + formattedNumber(lab.bComponent, 4) + closing(c.alpha);
}

QString formatOKLCH(const SRGBColor &c)
{
    const LabComponents lab = oklabComponents(c);
    return QLatin1String("oklch(") + percent(lab.lightness) + QLatin1Char(' ') + formattedNumber(chroma(lab), 4)
           + QLatin1Char(' ') + formattedNumber(hueOf(lab), 2) + closing(c.alpha);
}

} // namespace

// Brings an angle of either sign into one circle: 450 becomes 90 and -90 becomes 270. Values a
// hair under 360 are written as 0, the same direction.
double normalizedDegrees(double degrees)
{
    double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (std::fabs(h - 360) < 0.0001)
        h = 0;
    return h;
}

// Rounds instead of cutting, so 0.999 gives 255. Testing the ends first keeps infinities and NaN
// away from the int cast.
int channelByte(double component)
{
    if (component >= 1)
        return 255;
    if (!(component >= 0))
        return 0; // negative, or not a number
    return int(std::round(component * 255));
}

// Always includes the alpha, so formatRGB calls it only for translucent colours.
QString rgbaString(const SRGBColor &color)
{
    return QLatin1String("rgba(") + rgbChannels(color) + QLatin1String(", ") + formattedNumber(color.alpha, 3)
           + QLatin1Char(')');
}

QString formatColorString(const SRGBColor &color, ColorFormat format)
{
    switch (format) {
    case ColorFormat::hex: return formatHex(color);
    case ColorFormat::rgb: return formatRGB(color);
    case ColorFormat::hsl: return formatHSL(color);
    case ColorFormat::hwb: return formatHWB(color);
    case ColorFormat::cmyk: return formatCMYK(color);
    case ColorFormat::lab: return formatLab(color);
    case ColorFormat::lch: return formatLCH(color);
    case ColorFormat::oklab: return formatOKLab(color);
    case ColorFormat::oklch: return formatOKLCH(color);
    }
    // Falls back to hex for a value that matches no enumerator.
    return formatHex(color);
}

std::optional<QString> formatColorString(const std::optional<SRGBColor> &color, ColorFormat format)
{
    if (!color)
        return std::nullopt;
    // Dereferencing selects the overload for a plain colour, so this does not call itself.
    return formatColorString(*color, format);
}

} // namespace ColorUtils
