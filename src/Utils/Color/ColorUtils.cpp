/*
 * Converts colours between sRGB and the XYZ, Lab, OKLab, HSL, HWB, HSB and CMYK models, and reads
 * and writes numbers without regard to locale. Lab conversion passes through linear light and XYZ,
 * with matrices bridging the D65 white of sRGB and the D50 white of Lab, while OKLab is reached
 * directly from linear light. SRGBColor uses the same helpers for its text form and its exchange
 * with QColor. Nothing is kept between calls.
 */
#include "Utils/Color/ColorUtils.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ColorUtils {

namespace {

// Undoes the sRGB transfer curve to give linear light, with a straight segment near black and a
// power curve above it: 0.5 gives about 0.214.
double decodeSRGB(double c)
{
    if (c >= 1)
        return 1;
    if (c < 0)
        return 0;
    if (c <= 0.04045)
        return c / 12.92;
    return std::pow((c + 0.055) / 1.055, 2.4);
}

// Inverse of decodeSRGB(). Linear values outside 0 to 1 are clipped here, so a Lab or OKLab colour
// that sRGB cannot show loses its excess channel by channel.
double encodeSRGB(double c)
{
    if (c <= 0)
        return 0;
    if (c >= 1)
        return 1;
    if (c <= 0.0031308)
        return 12.92 * c;
    return 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Moves a colour from a D50 to a D65 white: the D50 white (0.96422, 1, 0.82521) comes out at about
// (0.9504, 1, 1.0892). Without this step neutral Lab greys would turn out tinted.
XYZ adaptD50ToD65(const XYZ &v)
{
    return {0.9554734527042182 * v.x - 0.023098536874261423 * v.y + 0.0632593086610217 * v.z,
            -0.028369706963208136 * v.x + 1.0099954580058226 * v.y + 0.021041398966943008 * v.z,
            0.012314001688319899 * v.x - 0.020507696433477912 * v.y + 1.3303659366080753 * v.z};
}

XYZ adaptD65ToD50(const XYZ &v)
{
    return {1.0479298208405488 * v.x + 0.022946793341019088 * v.y - 0.05019222954313557 * v.z,
            0.029627815688159344 * v.x + 0.990434484573249 * v.y - 0.01707382502938514 * v.z,
            -0.009243058152591178 * v.x + 0.015055144896577895 * v.y + 0.7518742899580008 * v.z};
}

constexpr double labEpsilon = 0.008856451679035631; // 216/24389
constexpr double labKappa = 903.2962962962963;      // 24389/27
// The D50 white with Y as 1. Both Lab directions scale by it, so it has to agree with the white
// the adaptation matrices assume.
constexpr double whiteX50 = 0.96422;
constexpr double whiteZ50 = 0.82521;

} // namespace

double clampUnit(double v)
{
    // std::min with not-a-number as its first argument would return it unchanged, hence the
    // explicit test.
    double r = std::isnan(v) ? 1.0 : std::min(v, 1.0);
    return r < 0 ? 0.0 : r;
}

XYZ srgbToXYZD65(double red, double green, double blue)
{
    const double r = decodeSRGB(red), g = decodeSRGB(green), b = decodeSRGB(blue);
    return {0.4124564 * r + 0.3575761 * g + 0.1804375 * b,
            0.2126729 * r + 0.7151522 * g + 0.072175 * b,
            0.0193339 * r + 0.119192 * g + 0.9503041 * b};
}

// The matrix is rounded to four decimals, so a round trip through srgbToXYZD65() is close but not
// exact.
RGB xyzD65ToSRGB(double x, double y, double z)
{
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.204 * y + 1.057 * z;
    return {encodeSRGB(r), encodeSRGB(g), encodeSRGB(b)};
}

// Rebuilds the three cube-root values from L, a and b, then goes through D50 and D65 XYZ. L = 100
// with a = b = 0 makes all three values 1, which is the white point.
RGB labToSRGB(double lightness, double aComponent, double bComponent)
{
    const double fy = (lightness + 16) / 116;
    const double fx = fy + aComponent / 500;
    const double fz = fy - bComponent / 200;
    auto ratio = [](double f) {
        const double cube = f * f * f;
        // Cubing undoes the cube root in labComponents(); dark values use the matching straight
        // segment, where 16/116 gives 0 and so L = 0 is black.
        return cube > labEpsilon ? cube : (f - 16.0 / 116.0) / 7.787037037;
    };
    const XYZ d50{whiteX50 * ratio(fx), ratio(fy), whiteZ50 * ratio(fz)};
    const XYZ d65 = adaptD50ToD65(d50);
    return xyzD65ToSRGB(d65.x, d65.y, d65.z);
}

RGB oklabToSRGB(double lightness, double aComponent, double bComponent)
{
    const double l_ = lightness + 0.3963377774 * aComponent + 0.2158037573 * bComponent;
    const double m_ = lightness - 0.1055613458 * aComponent - 0.0638541728 * bComponent;
    const double s_ = lightness - 0.0894841775 * aComponent - 1.291485548 * bComponent;
    // Cubing keeps the sign, so strong colours can give negative linear channels, which
    // encodeSRGB() clips to 0.
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double b = -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s;
    return {encodeSRGB(r), encodeSRGB(g), encodeSRGB(b)};
}

LabComponents labComponents(const SRGBColor &color)
{
    const XYZ d50 = adaptD65ToD50(srgbToXYZD65(color.red, color.green, color.blue));
    auto f = [](double t) { return t > labEpsilon ? std::cbrt(t) : (labKappa * t + 16) / 116; };
    const double fx = f(d50.x / whiteX50), fy = f(d50.y), fz = f(d50.z / whiteZ50);
    // For black each f is 16/116, so lightness comes out as 0 and both differences vanish.
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

LabComponents oklabComponents(const SRGBColor &color)
{
    const double r = decodeSRGB(color.red), g = decodeSRGB(color.green), b = decodeSRGB(color.blue);
    double l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    double m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    double s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    // The comparison lets neither a negative value nor not-a-number through to the root; both
    // become 0.
    l = std::cbrt(l > 0 ? l : 0);
    m = std::cbrt(m > 0 ? m : 0);
    s = std::cbrt(s > 0 ? s : 0);
    return {0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s};
}

// p and q are the lowest and highest channel levels, and each channel reads the same ramp a third
// of a turn apart. Hue 1/12, saturation 1 and lightness 0.5 give p = 0, q = 1 and the orange (1,
// 0.5, 0).
RGB hslToRGB(double hue, double saturation, double lightness)
{
    if (saturation == 0)
        return {lightness, lightness, lightness};
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    auto hue2rgb = [p, q](double t) {
        // One step of wrapping is enough for a hue from 0 to 1, as the shifts are a third of a
        // turn.
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6.0)
            return p + (q - p) * 6 * t;
        if (t < 1.0 / 2.0)
            return q;
        if (t < 2.0 / 3.0)
            return p + (q - p) * (2.0 / 3.0 - t) * 6;
        return p;
    };
    return {hue2rgb(hue + 1.0 / 3.0), hue2rgb(hue), hue2rgb(hue - 1.0 / 3.0)};
}

RGB hwbToRGB(double hue, double whiteness, double blackness)
{
    double w = clampUnit(whiteness), bk = clampUnit(blackness);
    // Shares adding up to more than 1 are scaled to a sum of 1, leaving a pure grey: 0.75 and 0.75
    // become 0.5 and 0.5, and span is then 0.
    if (w + bk > 1) {
        const double sum = w + bk;
        w /= sum;
        bk /= sum;
    }
    const double scaled = std::isfinite(hue) ? 6 * hue : 0;
    const double whole = std::floor(scaled);
    const double f = scaled - whole;
    // The sector only matters modulo 6; reduce before converting so the cast is defined.
    const int sector = static_cast<int>(std::fmod(whole, 6.0));
    RGB pure;
    switch (sector) {
    case 0: pure = {1, f, 0}; break;
    case 1: pure = {1 - f, 1, 0}; break;
    case 2: pure = {0, 1, f}; break;
    case 3: pure = {0, 1 - f, 1}; break;
    case 4: pure = {f, 0, 1}; break;
    default: pure = {1, 0, 1 - f}; break;
    }
    const double span = 1 - w - bk;
    return {w + span * pure.red, w + span * pure.green, w + span * pure.blue};
}

RGB hsbToRGB(double hue, double saturation, double brightness)
{
    // A full turn is the same red as 0, so hue 1 restarts at the first sector.
    const double h = (hue >= 1 ? 0 : hue) * 6;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double v = brightness;
    const double p = v * (1 - saturation);
    const double q = v * (1 - saturation * f);
    const double t = v * (1 - saturation * (1 - f));
    // Hue 0.25 with saturation 1 and brightness 0.8 gives h = 1.5, so sector 1 with f = 0.5 and
    // the result (0.4, 0.8, 0).
    switch (static_cast<int>(std::fmod(sector, 6.0))) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

RGB cmykToRGB(double cyan, double magenta, double yellow, double black)
{
    // Black dims what each ink leaves: (0, 0.5, 1) with black 0.2 gives (0.8, 0.4, 0).
    return {(1 - cyan) * (1 - black), (1 - magenta) * (1 - black), (1 - yellow) * (1 - black)};
}

std::optional<double> readNumber(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return std::nullopt;
    char small[64];
    std::string large;
    char *buffer = small;
    if (size > qsizetype(sizeof small)) {
        large.resize(size_t(size));
        buffer = large.data();
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        // Narrowing to char could turn a foreign character into a digit, as U+0131 would become
        // "1", so anything beyond ASCII is refused first.
        if (c > 0x7f)
            return std::nullopt;
        buffer[i] = char(c);
    }
    const char *p = buffer;
    const char *end = buffer + size;
    bool negative = false;
    // std::from_chars takes no leading "+", so the sign is read by hand; startsBadly() then
    // refuses a second one, as in "+-5".
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    auto startsBadly = [&] { return p == end || *p == '+' || *p == '-'; };
    if (startsBadly())
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    // The hex format of from_chars expects no "0x", so the prefix is skipped: "-0x10" reads as
    // -16.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (startsBadly())
            return std::nullopt;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(p, end, value, format);
    // Stopping before the end refuses trailing text such as "12px"; the finite test refuses "inf"
    // and "nan", which from_chars itself accepts.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QString shortestNumberText(double v)
{
    char buffer[64];
    std::to_chars_result result;
    const double magnitude = std::fabs(v);
    // From 2^53 upward, and below 0.0001, the exponent form keeps the text short: 0.00005 gives
    // "5e-05". Zero is excluded so that it is written "0.0".
    if (std::isfinite(v) && magnitude != 0 && (magnitude < 1e-4 || magnitude >= 9007199254740992.0))
        result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    else if (std::isfinite(v))
        result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, v);
    QString text = QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
    if (std::isfinite(v) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

} // namespace ColorUtils

namespace {

// Component x 255 cut toward zero; non-finite components (never produced by the
// parsers) are written as 0 rather than cast.
int truncatedChannel(double component)
{
    const double scaled = component * 255;
    if (!std::isfinite(scaled))
        return 0;
    const double cut = std::trunc(scaled);
    // Converting a double outside the range of int is undefined, so the limits are applied before
    // the cast.
    if (cut > 2147483647.0)
        return 2147483647;
    if (cut < -2147483648.0)
        return -2147483647 - 1;
    return int(cut);
}

} // namespace

// Channels are cut, not rounded or clamped: (1, 0.5, 0) with alpha 1 gives "rgba(255, 127, 0,
// 1.0)", and a component of 2 would give 510.
QString SRGBColor::toRGBAString() const
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(truncatedChannel(red))
        .arg(truncatedChannel(green))
        .arg(truncatedChannel(blue))
        .arg(ColorUtils::shortestNumberText(alpha));
}

QColor SRGBColor::toQColor() const
{
    // Unclamped, QColor would switch to its extended RGB form for channels out of range and return
    // an invalid colour for such an alpha.
    return QColor::fromRgbF(float(ColorUtils::clampUnit(red)), float(ColorUtils::clampUnit(green)),
                            float(ColorUtils::clampUnit(blue)), float(ColorUtils::clampUnit(alpha)));
}

std::optional<SRGBColor> SRGBColor::fromQColor(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // Colours held as HSV, HSL or CMYK are converted first, so the channels read below are RGB.
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    float r = 0, g = 0, b = 0, a = 1;
    rgb.getRgbF(&r, &g, &b, &a);
    return SRGBColor{double(r), double(g), double(b), double(a)};
}

QString toRGBAString(const std::optional<SRGBColor> &color)
{
    return color ? color->toRGBAString() : QString();
}
