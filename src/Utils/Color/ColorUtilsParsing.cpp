/*
 * Reads colour notations such as "#F80", "rgb(...)", "hsl(...)" or "cmyk(...)" into an SRGBColor,
 * and names the notation of a text. stringToColor tries the readers in turn until one yields a
 * colour. A functional reader checks its prefix, takes the inner text, splits it into tokens,
 * reads each token by the scale rules of its notation, converts to RGB and ends in clampedColor.
 * Hues travel as fractions of a turn, not degrees. Unreadable components reject the text, while a
 * bad alpha is fatal only in the rgb family.
 */
#include "Utils/Color/ColorTextScanning.h"
#include "Utils/Color/ColorUtils.h"

#include <cmath>
#include <numbers>

using namespace ColorTextScanning;

namespace ColorUtils {

namespace {

// Last step of the functional readers here: conversions from Lab or OKLab can leave the sRGB
// range, and the component parsers do not all limit their results.
SRGBColor clampedColor(double red, double green, double blue, double alpha)
{
    return {clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha)};
}

SRGBColor clampedColor(const RGB &rgb, double alpha)
{
    return clampedColor(rgb.red, rgb.green, rgb.blue, alpha);
}

// A number followed by "%": the number; nothing when the text does not end in "%".
std::optional<double> percentValue(QStringView token, bool &isPercent)
{
    // The flag is set before the number is read, and a token without the sign is still read as a
    // plain number. The value is not scaled: "50%" gives 50 with the flag set, so the caller
    // chooses the divisor.
    isPercent = token.endsWith(QLatin1Char('%'));
    if (!isPercent)
        return readNumber(token);
    return readNumber(token.chopped(1));
}

// Maps any finite angle into one turn starting at 0: -90 becomes 270 and then 0.75. The added 360
// is needed because fmod keeps the sign of its input.
double degreesToTurn(double degrees)
{
    return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 360.0;
}

// ---- rgb readers ----
std::optional<double> parseRgbComponent(QStringView token)
{
    bool percent = false;
    const auto v = percentValue(token.trimmed(), percent);
    if (!v)
        return std::nullopt;
    if (*v < 0)
        return 0.0;
    if (percent)
        return *v < 100 ? *v / 100 : 1.0;
    return *v < 255 ? *v / 255 : 1.0;
}

// Unlike the colour channels, a bare alpha is already on the 0 to 1 scale: "0.5" and "50%" both
// mean 0.5. It also differs from parseAlphaUnit, which divides bare numbers above 1 by 100.
std::optional<double> parseAlphaComponent(QStringView token)
{
    bool percent = false;
    const auto v = percentValue(token.trimmed(), percent);
    if (!v)
        return std::nullopt;
    if (percent) {
        if (*v < 0)
            return 0.0;
        return *v < 100 ? *v / 100 : 1.0;
    }
    return clampUnit(*v);
}

// ---- CMYK, Lab, LCH and OKLab readers ----
std::optional<double> parseCmykComponent(QStringView token)
{
    bool percent = false;
    const auto v = percentValue(token.trimmed(), percent);
    if (!v)
        return std::nullopt;
    if (percent)
        return clampUnit(*v / 100);
    if (*v <= 1)
        return clampUnit(*v);
    if (*v <= 100)
        return *v / 100;
    return 1.0;
}

// Lab and LCH lightness, LCH chroma: a percentage sign is ignored.
std::optional<double> parsePlainOrPercent(QStringView token)
{
    bool percent = false;
    return percentValue(token.trimmed(), percent);
}

// Lab a and b, OKLab a and b, OKLCH chroma: plain numbers only.
std::optional<double> parsePlainNumber(QStringView token)
{
    const QStringView trimmed = token.trimmed();
    if (trimmed.endsWith(QLatin1Char('%')))
        return std::nullopt;
    return readNumber(trimmed);
}

// A bare number is taken as the fraction itself, so "70%" and "0.7" agree. Nothing is limited
// here; that is left to clampedColor after the conversion.
std::optional<double> parseOKLightness(QStringView token)
{
    bool percent = false;
    const auto v = percentValue(token.trimmed(), percent);
    if (!v)
        return std::nullopt;
    return percent ? *v / 100 : *v;
}

// A missing alpha and an unreadable one both count as opaque, so a malformed alpha does not lose
// the colour. The value may still lie outside 0 to 1 until clampedColor handles it.
double alphaOrOpaque(std::optional<QStringView> alphaText)
{
    if (!alphaText)
        return 1;
    return parseAlphaUnit(*alphaText).value_or(1);
}

// Inner text of a notation "name(...)" that must end with ")", slash-split into the
// component list and an optional alpha text.
struct SlashParts {
    // These are views and not copies, so the text they were cut from must outlive this struct.
    QStringView components;
    std::optional<QStringView> alpha;
};

// The optional returned here is always filled, which is why callers use it without a test. Alpha
// is set only when the split gives exactly two pieces; with no pieces the component view stays
// empty and it is up to the callers' token counts to reject it.
std::optional<SlashParts> slashParts(QStringView inner)
{
    const Pieces parts = slashSplit(inner);
    SlashParts result;
    if (!parts.isEmpty())
        result.components = parts[0];
    if (parts.size() == 2)
        result.alpha = parts[1];
    return result;
}

// The shared frame of lab(), lch(), oklab(), oklch() and hwb(): the prefix and ")"
// test, the slash split and at least three tokens split at white space or comma.
struct ThreeComponents {
    QStringView first, second, third;
    std::optional<QStringView> alpha;
};

// Returns raw tokens without reading them as numbers, because each notation has its own scale
// rules. Alpha comes only from the part after the slash.
std::optional<ThreeComponents> threeComponents(QStringView text, QLatin1String prefix)
{
    const QStringView trimmed = text.trimmed();
    if (!hasPrefix(trimmed, prefix) || !trimmed.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringView inner;
    if (!innerText(trimmed, inner))
        return std::nullopt;
    const auto parts = slashParts(inner);
    const Pieces tokens = splitAtSpaceOrComma(parts->components);
    // Must come before the indexing below, which reads three tokens.
    if (tokens.size() < 3)
        return std::nullopt;
    return ThreeComponents{tokens[0], tokens[1], tokens[2], parts->alpha};
}

} // namespace

// Shared by saturation, lightness, whiteness, blackness and alpha. "50%", "50" and "0.5" all give
// 0.5, while a bare "1" means the whole and not one percent. A bare "150" is held at 1, but "150%"
// gives 1.5 and negative values pass through, so callers must limit the final colour.
std::optional<double> parseUnitPercentLike(QStringView token)
{
    bool percent = false;
    const auto v = percentValue(token.trimmed(), percent);
    if (!v)
        return std::nullopt;
    if (percent)
        return *v / 100;
    if (*v <= 1)
        return *v;
    return std::min(*v / 100, 1.0);
}

std::optional<double> parseAlphaUnit(QStringView token)
{
    return parseUnitPercentLike(token);
}

// Returns the hue as a fraction of a turn, which is what the conversion calls and the LCH angle
// formula expect. A number without a unit is in degrees: "120" gives one third.
std::optional<double> parseHslHue(QStringView token)
{
    QString text = token.trimmed().toString().toLower();
    // Removing inner spaces lets "120 deg" read like "120deg".
    text.remove(QLatin1Char(' '));
    auto withoutUnit = [&text](QLatin1String unit) {
        // Works on a copy, so the captured text keeps its unit.
        QString number = text;
        number.remove(unit);
        return readNumber(number);
    };
    if (text.endsWith(QLatin1String("deg"))) {
        const auto v = withoutUnit(QLatin1String("deg"));
        return v ? std::optional(degreesToTurn(*v)) : std::nullopt;
    }
    if (text.endsWith(QLatin1String("turn"))) {
        const auto v = withoutUnit(QLatin1String("turn"));
        // Subtracting the floor wraps negative turns as well: -0.25 - (-1) gives 0.75.
        return v ? std::optional(*v - std::floor(*v)) : std::nullopt;
    }
    // Has to be tested before "rad", since "100grad" also ends in "rad" and would leave "100g" to
    // be read as a number.
    if (text.endsWith(QLatin1String("grad"))) {
        const auto v = withoutUnit(QLatin1String("grad"));
        // A full circle is 400 gradians, so one is 0.9 degrees: "100grad" is 90 degrees, or 0.25
        // turn.
        return v ? std::optional(degreesToTurn(*v * 0.9)) : std::nullopt;
    }
    if (text.endsWith(QLatin1String("rad"))) {
        const auto v = withoutUnit(QLatin1String("rad"));
        return v ? std::optional(degreesToTurn(*v * 180 / std::numbers::pi)) : std::nullopt;
    }
    const auto v = readNumber(text);
    return v ? std::optional(degreesToTurn(*v)) : std::nullopt;
}

// Accepts three or four single digits or six or eight paired ones, with alpha last in the longer
// form of each. Any other length or character rejects the whole text.
std::optional<SRGBColor> hexStringToColor(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QStringView digits = trimmed.mid(1);
    const qsizetype count = digits.size();
    // Also keeps the loop below within the eight entries of values.
    if (count != 3 && count != 4 && count != 6 && count != 8)
        return std::nullopt;
    int values[8];
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = digits[i].unicode();
        if (c >= '0' && c <= '9')
            values[i] = c - '0';
        else if (c >= 'a' && c <= 'f')
            values[i] = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            values[i] = c - 'A' + 10;
        else
            return std::nullopt;
    }
    const bool doubled = count <= 4;
    const qsizetype channels = doubled ? count : count / 2;
    // Alpha starts at 255, so forms without alpha digits come out opaque.
    double bytes[4] = {0, 0, 0, 255};
    // Multiplying by 17 repeats the digit: F is 15 and gives 255, 8 gives 136. "#F80" therefore
    // equals "#FF8800". Long forms combine two digits as high * 16 + low.
    for (qsizetype i = 0; i < channels; ++i)
        bytes[i] = doubled ? values[i] * 17 : values[2 * i] * 16 + values[2 * i + 1];
    return SRGBColor{bytes[0] / 255, bytes[1] / 255, bytes[2] / 255, bytes[3] / 255};
}

// Reads rgb( and rgba( alike, with three channels and an optional alpha last, and argb( with alpha
// first. The token count decides whether there is an alpha, not the prefix. Here an unreadable
// alpha rejects the colour.
std::optional<SRGBColor> rgbStringToColor(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const bool isArgb = hasPrefix(trimmed, QLatin1String("argb("));
    if (!isArgb && !hasPrefix(trimmed, QLatin1String("rgb(")) && !hasPrefix(trimmed, QLatin1String("rgba(")))
        return std::nullopt;
    if (!trimmed.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringView inner;
    if (!innerText(trimmed, inner))
        return std::nullopt;
    const Pieces parts = slashSplit(inner);
    if (parts.isEmpty())
        return std::nullopt;
    Pieces tokens = splitAtSpaceOrComma(parts[0]);
    if (parts.size() == 2) {
        const Pieces alphaTokens = splitAtSpaceOrComma(parts[1]);
        if (alphaTokens.size() != 1)
            return std::nullopt;
        // Appending the slash alpha makes "rgb(255 0 0 / 50%)" look like the four-token form
        // "rgba(255, 0, 0, 0.5)", so one path below serves both.
        tokens.append(alphaTokens[0]);
    }
    if (isArgb) {
        if (tokens.size() != 4)
            return std::nullopt;
        const auto a = parseAlphaComponent(tokens[0]);
        const auto r = parseRgbComponent(tokens[1]);
        const auto g = parseRgbComponent(tokens[2]);
        const auto b = parseRgbComponent(tokens[3]);
        if (!a || !r || !g || !b)
            return std::nullopt;
        return clampedColor(*r, *g, *b, *a);
    }
    if (tokens.size() != 3 && tokens.size() != 4)
        return std::nullopt;
    const auto r = parseRgbComponent(tokens[0]);
    const auto g = parseRgbComponent(tokens[1]);
    const auto b = parseRgbComponent(tokens[2]);
    if (!r || !g || !b)
        return std::nullopt;
    double alpha = 1;
    if (tokens.size() == 4) {
        const auto a = parseAlphaComponent(tokens[3]);
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    return clampedColor(*r, *g, *b, alpha);
}

std::optional<SRGBColor> hslStringToColor(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!hasPrefix(trimmed, QLatin1String("hsl(")) && !hasPrefix(trimmed, QLatin1String("hsla(")))
        return std::nullopt;
    QStringView inner;
    if (!innerText(trimmed, inner))
        return std::nullopt;
    // One comma anywhere in the component part selects the comma list; otherwise the tokens are
    // split at spaces.
    const auto parts = slashParts(inner);
    const Pieces tokens = parts->components.contains(QLatin1Char(',')) ? commaList(parts->components)
                                                                       : splitAtSpace(parts->components);
    if (tokens.size() < 3)
        return std::nullopt;
    const auto h = parseHslHue(tokens[0]);
    const auto s = parseUnitPercentLike(tokens[1]);
    const auto l = parseUnitPercentLike(tokens[2]);
    if (!h || !s || !l)
        return std::nullopt;
    double alpha = 1;
    // An alpha after a slash takes precedence over a fourth token.
    if (parts->alpha)
        alpha = alphaOrOpaque(parts->alpha);
    else if (tokens.size() >= 4)
        alpha = alphaOrOpaque(tokens[3]);
    return clampedColor(hslToRGB(*h, *s, *l), alpha);
}

// Hue is handed on in turns and the other two as fractions: "hwb(120 25% 0%)" passes one third,
// 0.25 and 0.
std::optional<SRGBColor> hwbStringToColor(QStringView text)
{
    const auto c = threeComponents(text, QLatin1String("hwb("));
    if (!c)
        return std::nullopt;
    const auto h = parseHslHue(c->first);
    const auto w = parseUnitPercentLike(c->second);
    const auto b = parseUnitPercentLike(c->third);
    if (!h || !w || !b)
        return std::nullopt;
    return clampedColor(hwbToRGB(*h, *w, *b), alphaOrOpaque(c->alpha));
}

std::optional<SRGBColor> labStringToColor(QStringView text)
{
    const auto c = threeComponents(text, QLatin1String("lab("));
    if (!c)
        return std::nullopt;
    // Lightness stays on its 0 to 100 scale, so "50" and "50%" both pass 50. A percent sign on a
    // or b rejects the text.
    const auto l = parsePlainOrPercent(c->first);
    const auto a = parsePlainNumber(c->second);
    const auto b = parsePlainNumber(c->third);
    if (!l || !a || !b)
        return std::nullopt;
    return clampedColor(labToSRGB(*l, *a, *b), alphaOrOpaque(c->alpha));
}

std::optional<SRGBColor> lchStringToColor(QStringView text)
{
    const auto c = threeComponents(text, QLatin1String("lch("));
    if (!c)
        return std::nullopt;
    const auto l = parsePlainOrPercent(c->first);
    const auto chroma = parsePlainOrPercent(c->second);
    const auto h = parseHslHue(c->third);
    if (!l || !chroma || !h)
        return std::nullopt;
    // Turns chroma and hue back into a and b, the reverse of what the LCH formatter does. For
    // "lch(50 30 90)" the hue is 0.25 turn, the angle a quarter circle, and a is about 0 with b
    // about 30.
    const double angle = 2 * std::numbers::pi * *h;
    return clampedColor(labToSRGB(*l, *chroma * std::cos(angle), *chroma * std::sin(angle)),
                        alphaOrOpaque(c->alpha));
}

std::optional<SRGBColor> oklabStringToColor(QStringView text)
{
    const auto c = threeComponents(text, QLatin1String("oklab("));
    if (!c)
        return std::nullopt;
    const auto l = parseOKLightness(c->first);
    const auto a = parsePlainNumber(c->second);
    const auto b = parsePlainNumber(c->third);
    if (!l || !a || !b)
        return std::nullopt;
    return clampedColor(oklabToSRGB(*l, *a, *b), alphaOrOpaque(c->alpha));
}

std::optional<SRGBColor> oklchStringToColor(QStringView text)
{
    const auto c = threeComponents(text, QLatin1String("oklch("));
    if (!c)
        return std::nullopt;
    const auto l = parseOKLightness(c->first);
    // In contrast to lch(), a percentage is refused for chroma here.
    const auto chroma = parsePlainNumber(c->second);
    const auto h = parseHslHue(c->third);
    if (!l || !chroma || !h)
        return std::nullopt;
    // For "oklch(70% 0.1 180)" the hue is half a turn, so a is -0.1 and b about 0.
    const double angle = 2 * std::numbers::pi * *h;
    return clampedColor(oklabToSRGB(*l, *chroma * std::cos(angle), *chroma * std::sin(angle)),
                        alphaOrOpaque(c->alpha));
}

// The two styles carry alpha differently: with commas it is an optional fifth item, with spaces it
// follows a slash. "cmyk(0, 50, 100, 0)" reads as inks 0, 0.5, 1 and 0.
std::optional<SRGBColor> cmykStringToColor(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!hasPrefix(trimmed, QLatin1String("cmyk(")) || !trimmed.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringView inner;
    if (!innerText(trimmed, inner))
        return std::nullopt;
    Pieces components;
    std::optional<QStringView> alphaText;
    if (inner.contains(QLatin1Char(','))) {
        components = commaList(inner);
        if (components.size() != 4 && components.size() != 5)
            return std::nullopt;
        if (components.size() == 5)
            alphaText = components[4];
    } else {
        const auto parts = slashParts(inner);
        components = splitAtSpace(parts->components);
        if (components.size() != 4)
            return std::nullopt;
        alphaText = parts->alpha;
    }
    const auto c = parseCmykComponent(components[0]);
    const auto m = parseCmykComponent(components[1]);
    const auto y = parseCmykComponent(components[2]);
    const auto k = parseCmykComponent(components[3]);
    if (!c || !m || !y || !k)
        return std::nullopt;
    return clampedColor(cmykToRGB(*c, *m, *y, *k), alphaOrOpaque(alphaText));
}

// The first reader that yields a colour wins. The readers trim the text themselves and return
// nothing for a foreign prefix, so a new notation only needs its own reader added to this chain.
std::optional<SRGBColor> stringToColor(QStringView text)
{
    if (auto c = hexStringToColor(text))
        return c;
    if (auto c = rgbStringToColor(text))
        return c;
    if (auto c = appleColorStringToColor(text))
        return c;
    if (auto c = hslStringToColor(text))
        return c;
    if (auto c = hwbStringToColor(text))
        return c;
    if (auto c = lchStringToColor(text))
        return c;
    if (auto c = labStringToColor(text))
        return c;
    if (auto c = oklabStringToColor(text))
        return c;
    if (auto c = oklchStringToColor(text))
        return c;
    return cmykStringToColor(text);
}

// Looks only at the start of the text and does not check that it parses: "#zz" gives hex although
// hexStringToColor refuses it. The forms with and without alpha share one format, and argb( has
// none.
std::optional<ColorFormat> inferredColorFormat(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        return ColorFormat::hex;
    if (hasPrefix(t, QLatin1String("rgb(")) || hasPrefix(t, QLatin1String("rgba(")))
        return ColorFormat::rgb;
    if (hasPrefix(t, QLatin1String("hsl(")) || hasPrefix(t, QLatin1String("hsla(")))
        return ColorFormat::hsl;
    if (hasPrefix(t, QLatin1String("hwb(")))
        return ColorFormat::hwb;
    if (hasPrefix(t, QLatin1String("cmyk(")))
        return ColorFormat::cmyk;
    if (hasPrefix(t, QLatin1String("oklab(")))
        return ColorFormat::oklab;
    if (hasPrefix(t, QLatin1String("oklch(")))
        return ColorFormat::oklch;
    if (hasPrefix(t, QLatin1String("lab(")))
        return ColorFormat::lab;
    if (hasPrefix(t, QLatin1String("lch(")))
        return ColorFormat::lch;
    return std::nullopt;
}

// Gives a display name and, unlike inferredColorFormat, keeps RGB and RGBA apart and demands a
// closing ")" for everything but hex. The components are not checked.
std::optional<QString> getColorFormat(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(QLatin1Char('#')))
        return QStringLiteral("HEX");
    if (!t.endsWith(QLatin1Char(')')))
        return std::nullopt;
    // The "(" is part of each prefix, so "rgb(" cannot match a text that starts with "rgba(".
    static constexpr struct {
        const char *prefix;
        const char *name;
    } names[] = {{"rgb(", "RGB"},     {"rgba(", "RGBA"},   {"hsl(", "HSL"},         {"hsla(", "HSLA"},
                 {"hwb(", "HWB"},     {"oklab(", "OKLab"}, {"oklch(", "OKLCH"},     {"lab(", "Lab"},
                 {"lch(", "LCH"},     {"cmyk(", "CMYK"},   {"uicolor(", "UIColor"}, {"nscolor(", "NSColor"}};
    for (const auto &entry : names) {
        if (hasPrefix(t, QLatin1String(entry.prefix)))
            return QString::fromLatin1(entry.name);
    }
    return std::nullopt;
}

} // namespace ColorUtils
