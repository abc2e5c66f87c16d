#pragma once

#include "Models/ColorFormat.h"
#include "Utils/Color/SRGBColor.h"

#include <QString>
#include <QStringView>

#include <optional>

// The colour toolkit: reading colour notations into sRGB colours, writing colours in
// every notation, and the conversions between the colour models behind them.
// Stateless; safe to call from any thread.
namespace ColorUtils {

struct XYZ {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
};

struct LabComponents {
    double lightness = 0;
    double aComponent = 0;
    double bComponent = 0;
};

// ---- Conversion maths ----
XYZ srgbToXYZD65(double red, double green, double blue);
RGB xyzD65ToSRGB(double x, double y, double z);
RGB labToSRGB(double lightness, double aComponent, double bComponent);
RGB oklabToSRGB(double lightness, double aComponent, double bComponent);
LabComponents labComponents(const SRGBColor &color);   // CIE Lab, D50 white
LabComponents oklabComponents(const SRGBColor &color); // OKLab
RGB hslToRGB(double hue, double saturation, double lightness);      // hue as a fraction of a turn
RGB hwbToRGB(double hue, double whiteness, double blackness);       // hue as a fraction of a turn
RGB hsbToRGB(double hue, double saturation, double brightness);     // hue as a fraction of a turn
RGB cmykToRGB(double cyan, double magenta, double yellow, double black);

// Smaller of v and 1 (not-a-number gives 1), then 0 when negative.
double clampUnit(double v);

// ---- Numbers, independent of the process locale ----
// A whole text read as a finite floating-point number: optional sign, decimal or
// 0x-prefixed hexadecimal digits, optional exponent. Infinities, not-a-number words,
// out-of-range values, white space and any other text give nothing.
std::optional<double> readNumber(QStringView text);
// `v` with `fractionDigits` decimals, trailing zeros and a trailing "." removed;
// magnitudes below 1e-7 give "0".
QString formattedNumber(double v, int fractionDigits);
// Shortest text that reads back as the same double, with ".0" on whole numbers and
// the exponent form below one ten-thousandth.
QString shortestNumberText(double v);

// ---- Parsing ----
std::optional<SRGBColor> stringToColor(QStringView text);
std::optional<SRGBColor> hexStringToColor(QStringView text);
std::optional<SRGBColor> rgbStringToColor(QStringView text);
std::optional<SRGBColor> hslStringToColor(QStringView text);
std::optional<SRGBColor> hwbStringToColor(QStringView text);
std::optional<SRGBColor> labStringToColor(QStringView text);
std::optional<SRGBColor> lchStringToColor(QStringView text);
std::optional<SRGBColor> oklabStringToColor(QStringView text);
std::optional<SRGBColor> oklchStringToColor(QStringView text);
std::optional<SRGBColor> cmykStringToColor(QStringView text);
// Colour initialisers copied from source code: UIColor(...), NSColor(...), Color(...).
std::optional<SRGBColor> appleColorStringToColor(QStringView text);
std::optional<double> normalizeAppleNumber(QStringView value, QStringView componentKey);

std::optional<double> parseHslHue(QStringView token);     // fraction of a turn in [0, 1)
std::optional<double> parseUnitPercentLike(QStringView token);
std::optional<double> parseAlphaUnit(QStringView token);

// The notation of a text, judged by its beginning only.
std::optional<ColorFormat> inferredColorFormat(QStringView text);
// A short display name of a text's notation ("HEX", "RGBA", "OKLCH", "UIColor", ...).
std::optional<QString> getColorFormat(QStringView text);

// ---- Formatting ----
QString formatColorString(const SRGBColor &color, ColorFormat format);
std::optional<QString> formatColorString(const std::optional<SRGBColor> &color, ColorFormat format);
// "rgba(R, G, B, A)" with rounded channel bytes and at most three alpha decimals.
QString rgbaString(const SRGBColor &color);
// Hue in degrees in [0, 360), values within 0.0001 of 360 giving 0.
double normalizedDegrees(double degrees);
// 255 for components not below 1, otherwise the component x 255 rounded (0 when negative).
int channelByte(double component);

} // namespace ColorUtils
