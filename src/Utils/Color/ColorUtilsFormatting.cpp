/*
 * Turns an SRGBColor into notation text such as "#FF8000" or "hsl(30 100% 50%)". formatColorString
 * picks a formatter by ColorFormat; the formatter derives its components, writes them into a local
 * TextBuilder and makes one QString at the end with take(), so nothing is shared between calls.
 * Bytes go through channelByte and hues through normalizedDegrees, which bring out-of-range input
 * into range before it is printed.
 */
#include "Utils/Color/ColorUtils.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <numbers>

namespace ColorUtils {

namespace {

// Builds one notation text in a small character buffer and makes one QString of it.
class TextBuilder {
public:
    // Text that does not fit is cut at the end of the buffer. No terminating zero is stored,
    // because take() works from length.
    TextBuilder &operator<<(const char *text)
    {
        while (*text && length < sizeof buffer)
            buffer[length++] = *text++;
        return *this;
    }
    TextBuilder &operator<<(int value)
    {
        const auto result = std::to_chars(buffer + length, buffer + sizeof buffer, value);
        // On failure length stays where it was, so whatever to_chars left in the tail does not
        // count as text.
        if (result.ec == std::errc{})
            length = size_t(result.ptr - buffer);
        return *this;
    }
    // `formattedNumber` of the value, written in place.
    TextBuilder &number(double v, int fractionDigits)
    {
        // Replaces rounding noise and negative zero with plain 0, so that -0.0 does not print as
        // "-0".
        if (std::fabs(v) < 1e-7)
            v = 0;
        const size_t start = length;
        const auto result =
            std::to_chars(buffer + length, buffer + sizeof buffer, v, std::chars_format::fixed, fractionDigits);
        if (result.ec != std::errc{})
            return *this << "0";
        length = size_t(result.ptr - buffer);
        // Only digits after a point may be trimmed: "12.50" becomes "12.5" and "3.00" becomes "3",
        // but "100" written with no fraction digits must keep its zeros. The start bound protects
        // text written earlier.
        if (std::memchr(buffer + start, '.', length - start)) {
            while (length > start && buffer[length - 1] == '0')
                --length;
            if (length > start && buffer[length - 1] == '.')
                --length;
        }
        return *this;
    }
    TextBuilder &percent(double fraction) { return number(fraction * 100, 2) << "%"; }
    TextBuilder &hexByte(int value)
    {
        static const char digits[] = "0123456789ABCDEF";
        // The high four bits come first: 171 gives 10 and 11, so "AB". The masks keep both indexes
        // inside the digit table.
        const char pair[3] = {digits[(value >> 4) & 0xf], digits[value & 0xf], 0};
        return *this << pair;
    }
    // " / A%" before the closing ")" of a translucent colour.
    TextBuilder &closing(double alpha)
    {
        // An alpha of 0.5 gives " / 50%)" and an alpha of 1 gives just ")".
        if (!isOpaque(alpha)) {
            *this << " / ";
            percent(alpha);
        }
        return *this << ")";
    }
    QString take() const { return QString::fromLatin1(buffer, qsizetype(length)); }

    // The tolerance lets an alpha such as 0.99995, off by rounding, still count as opaque and drop
    // out of the text.
    static bool isOpaque(double alpha) { return std::fabs(alpha - 1) < 0.0001; }

private:
    char buffer[1024]; // room for several numbers of any magnitude
    size_t length = 0;
};

// Needs delta above zero, and largest must be an exact copy of one channel because it is compared
// with ==. The red sector can be negative: magenta (1, 0, 1) gives -1, so -60 degrees, which
// normalizedDegrees turns into 300.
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
    // Greys have no hue, and dividing by a zero delta must be avoided. The negated test also
    // catches a delta that is not a number.
    if (!(delta > 0))
        return {0, 0, lightness};
    const double saturation = delta / (1 - std::fabs(2 * lightness - 1));
    return {hueDegrees(c.red, c.green, c.blue, largest, delta), clampUnit(saturation), clampUnit(lightness)};
}

// Alpha goes last, as two extra digits, and only when translucent: (1, 0.5, 0) gives "#FF8000",
// and with alpha 0.5 "#FF800080".
QString formatHex(const SRGBColor &c)
{
    TextBuilder text;
    text << "#";
    text.hexByte(channelByte(c.red)).hexByte(channelByte(c.green)).hexByte(channelByte(c.blue));
    if (!TextBuilder::isOpaque(c.alpha))
        text.hexByte(channelByte(c.alpha));
    return text.take();
}

TextBuilder &rgbChannels(TextBuilder &text, const SRGBColor &c)
{
    return text << channelByte(c.red) << ", " << channelByte(c.green) << ", " << channelByte(c.blue);
}

// A translucent colour changes notation to "rgba(...)" with a decimal alpha, instead of the " /
// A%" ending used by the space-separated formats.
QString formatRGB(const SRGBColor &c)
{
    if (!TextBuilder::isOpaque(c.alpha))
        return rgbaString(c);
    TextBuilder text;
    rgbChannels(text << "rgb(", c) << ")";
    return text.take();
}

QString formatHSL(const SRGBColor &c)
{
    const HSLValues v = hsl(c);
    TextBuilder text;
    text << "hsl(";
    text.number(v.hue, 2) << " ";
    text.percent(v.saturation) << " ";
    text.percent(v.lightness).closing(c.alpha);
    return text.take();
}

// Shares its hue with HSL; whiteness is the smallest channel and blackness is what the largest
// lacks to 1. (1, 0.5, 0.25) gives "hwb(20 25% 0%)".
QString formatHWB(const SRGBColor &c)
{
    const double largest = std::max({c.red, c.green, c.blue});
    const double smallest = std::min({c.red, c.green, c.blue});
    TextBuilder text;
    text << "hwb(";
    text.number(hsl(c).hue, 2) << " ";
    text.percent(smallest) << " ";
    text.percent(1 - largest).closing(c.alpha);
    return text.take();
}

QString formatCMYK(const SRGBColor &c)
{
    double k = 1 - std::max({c.red, c.green, c.blue});
    double cyan = 0, magenta = 0, yellow = 0;
    // Black has k = 1 and would divide by zero below, so it keeps zero inks. For (0.5, 0.25, 0) k
    // is 0.5 and the inks are 0, 0.5 and 1.
    if (k < 1) {
        cyan = clampUnit((1 - c.red - k) / (1 - k));
        magenta = clampUnit((1 - c.green - k) / (1 - k));
        yellow = clampUnit((1 - c.blue - k) / (1 - k));
        // A channel above 1 makes k negative. It is raised to 0 only after the divisions, which
        // need the k that matches the channels.
        if (k < 0)
            k = 0;
    } else {
        k = 1;
    }
    TextBuilder text;
    text << "cmyk(";
    text.percent(cyan) << " ";
    text.percent(magenta) << " ";
    text.percent(yellow) << " ";
    text.percent(k).closing(c.alpha);
    return text.take();
}

double chroma(const LabComponents &lab)
{
    return std::sqrt(lab.aComponent * lab.aComponent + lab.bComponent * lab.bComponent);
}

// atan2 yields -180 to 180 degrees, so a = 0, b = -10 gives -90 and comes out as 270.
double hueOf(const LabComponents &lab)
{
    return normalizedDegrees(std::atan2(lab.bComponent, lab.aComponent) * 180 / std::numbers::pi);
}

QString formatLab(const SRGBColor &c)
{
    const LabComponents lab = labComponents(c);
    TextBuilder text;
    text << "lab(";
    // Lightness is already on a percentage scale here, so it is written with number() and a
    // literal "%". percent() would multiply it by 100 again.
    text.number(std::max(lab.lightness, 0.0), 2) << "% ";
    text.number(lab.aComponent, 2) << " ";
    text.number(lab.bComponent, 2).closing(c.alpha);
    return text.take();
}

QString formatLCH(const SRGBColor &c)
{
    const LabComponents lab = labComponents(c);
    TextBuilder text;
    text << "lch(";
    text.number(std::max(lab.lightness, 0.0), 2) << "% ";
    text.number(chroma(lab), 2) << " ";
    text.number(hueOf(lab), 2).closing(c.alpha);
    return text.take();
}

QString formatOKLab(const SRGBColor &c)
{
    const LabComponents lab = oklabComponents(c);
    TextBuilder text;
    text << "oklab(";
    // OKLab lightness is a fraction, so percent() scales it. The a and b values are small, hence
    // four decimals instead of two.
    text.percent(lab.lightness) << " ";
    text.number(lab.aComponent, 4) << " ";
    text.number(lab.bComponent, 4).closing(c.alpha);
    return text.take();
}

QString formatOKLCH(const SRGBColor &c)
{
    const LabComponents lab = oklabComponents(c);
    TextBuilder text;
    text << "oklch(";
    text.percent(lab.lightness) << " ";
    text.number(chroma(lab), 4) << " ";
    text.number(hueOf(lab), 2).closing(c.alpha);
    return text.take();
}

} // namespace

QString formattedNumber(double v, int fractionDigits)
{
    TextBuilder text;
    text.number(v, fractionDigits);
    return text.take();
}

// The inner fmod keeps the sign of its input, so 360 is added before the second one: -30 becomes
// 330 and 720 becomes 0. A result within 0.0001 of 360 is folded to 0.
double normalizedDegrees(double degrees)
{
    double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (std::fabs(h - 360) < 0.0001)
        h = 0;
    return h;
}

// Rounds to the nearest byte, so 0.5 (127.5) becomes 128. Both ends are settled before the cast to
// int, which would be undefined for huge values or NaN.
int channelByte(double component)
{
    if (component >= 1)
        return 255;
    if (!(component >= 0))
        return 0; // negative, or not a number
    return int(std::round(component * 255));
}

// Writes the alpha even when it is 1, with at most three decimals: "rgba(255, 128, 0, 1)".
QString rgbaString(const SRGBColor &color)
{
    TextBuilder text;
    rgbChannels(text << "rgba(", color) << ", ";
    text.number(color.alpha, 3) << ")";
    return text.take();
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
    // Reached only by a value outside the listed enumerators.
    return formatHex(color);
}

std::optional<QString> formatColorString(const std::optional<SRGBColor> &color, ColorFormat format)
{
    if (!color)
        return std::nullopt;
    return formatColorString(*color, format);
}

} // namespace ColorUtils
