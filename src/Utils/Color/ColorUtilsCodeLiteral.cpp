/*
 * Reads colour initialisers copied from source code into sRGB colours. The text between the outer
 * parentheses is cut at commas and sorted into labelled and positional arguments; a complete
 * labelled set wins, and otherwise three or four positional values are read as red, green, blue
 * and alpha. normalizeAppleNumber() brings each value to a fraction according to its component,
 * and the results are clamped to 0 to 1.
 */
#include "Utils/Color/ColorTextScanning.h"
#include "Utils/Color/ColorUtils.h"

#include <QList>
#include <QString>

#include <cmath>

using namespace ColorTextScanning;

namespace ColorUtils {

namespace {

// Whether the text, lower-cased, contains "color(" (which covers "uicolor(" and "nscolor(").
bool containsColorCall(QStringView text)
{
    static const QLatin1String word("color");
    // Each "(" is tried in turn, since an earlier one may follow some other word; the five
    // characters before it are compared.
    for (qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0;
         open = text.indexOf(QLatin1Char('('), open + 1)) {
        if (open >= word.size() && hasPrefix(text.mid(open - word.size(), word.size()), word))
            return true;
    }
    return false;
}

// The label is an owned string because it is lower-cased; the value is a view and must not outlive
// the parsed text.
struct Argument {
    QString label; // lower-cased
    QStringView value;
};

} // namespace

// Tries a percentage, then a fraction, then a plain number: "50%" gives 0.5 and "128/255" about
// 0.502. Percentages and fractions return without an upper limit, so callers clamp. A failed one,
// such as "5/0", falls through to readNumber(), which refuses the sign or slash and gives nothing.
std::optional<double> normalizeAppleNumber(QStringView value, QStringView componentKey)
{
    QString text = value.trimmed().toString();
    text.remove(QLatin1Char(' '));
    if (text.endsWith(QLatin1Char('%'))) {
        if (const auto x = readNumber(QStringView(text).chopped(1)))
            return *x / 100;
    } else if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0) {
        const auto numerator = readNumber(QStringView(text).left(slash));
        const auto denominator = readNumber(QStringView(text).mid(slash + 1));
        if (numerator && denominator && *denominator != 0)
            return *numerator / *denominator;
    }
    const auto v = readNumber(text);
    if (!v)
        return std::nullopt;
    // Up to and including 1 the value counts as a fraction already, so red 1 is full red and not
    // 1/255. Larger values are scaled by component: red 128 gives 128/255, alpha 80 gives 0.8 and
    // hue 180 gives 0.5.
    if (*v <= 1)
        return *v;
    const QString key = componentKey.toString().toLower();
    if (key == QLatin1String("red") || key == QLatin1String("green") || key == QLatin1String("blue")
        || key == QLatin1String("white"))
        return std::min(*v, 255.0) / 255;
    if (key == QLatin1String("saturation") || key == QLatin1String("brightness") || key == QLatin1String("alpha"))
        return std::min(*v / 100, 1.0);
    // Hue wraps instead of stopping at its limit, so 360 gives 0 and 450 gives 0.25.
    if (key == QLatin1String("hue"))
        return std::fmod(*v, 360.0) / 360;
    return *v;
}

std::optional<SRGBColor> appleColorStringToColor(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!containsColorCall(trimmed))
        return std::nullopt;
    QStringView inner;
    if (!innerText(trimmed, inner))
        return std::nullopt;

    QList<Argument> labelled;
    Pieces positional;
    for (QStringView piece : commaList(inner)) {
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            Argument argument{piece.left(colon).trimmed().toString().toLower(), piece.mid(colon + 1).trimmed()};
            auto existing = std::find_if(labelled.begin(), labelled.end(),
                                         [&](const Argument &a) { return a.label == argument.label; });
            // A repeated label keeps its place and takes the later value.
            if (existing != labelled.end())
                existing->value = argument.value;
            else
                labelled.append(argument);
        } else if (!piece.isEmpty()) {
            // commaList() drops empty pieces before trimming, so a piece of spaces arrives empty
            // and must not count as a position.
            positional.append(piece);
        }
    }

    auto find = [&](QLatin1String label) -> std::optional<QStringView> {
        for (const Argument &a : labelled) {
            if (a.label == label)
                return a.value;
        }
        return std::nullopt;
    };
    auto labelledValue = [&](QLatin1String label) -> std::optional<double> {
        const auto value = find(label);
        // The label doubles as the component key, so the scale follows the name the value was
        // written under.
        return value ? normalizeAppleNumber(*value, QString(label)) : std::nullopt;
    };

    if (!labelled.isEmpty()) {
        std::optional<QStringView> alphaText = find(QLatin1String("alpha"));
        if (!alphaText)
            alphaText = find(QLatin1String("opacity"));
        // An alpha that is missing or unreadable means opaque and does not reject the colour.
        const double alpha = alphaText ? normalizeAppleNumber(*alphaText, u"alpha").value_or(1) : 1;
        // White is tried first, then the full hue set, then the full RGB set. In "Color(.sRGB,
        // red: 1, green: 0.5, blue: 0)" the labels decide and the positional ".sRGB" is ignored.
        if (const auto white = labelledValue(QLatin1String("white"))) {
            const double w = clampUnit(*white);
            return SRGBColor{w, w, w, clampUnit(alpha)};
        }
        const auto hue = labelledValue(QLatin1String("hue"));
        const auto saturation = labelledValue(QLatin1String("saturation"));
        const auto brightness = labelledValue(QLatin1String("brightness"));
        if (hue && saturation && brightness) {
            const RGB rgb = hsbToRGB(clampUnit(*hue), clampUnit(*saturation), clampUnit(*brightness));
            return SRGBColor{clampUnit(rgb.red), clampUnit(rgb.green), clampUnit(rgb.blue), clampUnit(alpha)};
        }
        const auto red = labelledValue(QLatin1String("red"));
        const auto green = labelledValue(QLatin1String("green"));
        const auto blue = labelledValue(QLatin1String("blue"));
        if (red && green && blue)
            return SRGBColor{clampUnit(*red), clampUnit(*green), clampUnit(*blue), clampUnit(alpha)};
    }

    // Also reached when labels were present but formed no complete set.
    if (positional.size() != 3 && positional.size() != 4)
        return std::nullopt;
    const auto red = normalizeAppleNumber(positional[0], u"red");
    const auto green = normalizeAppleNumber(positional[1], u"green");
    const auto blue = normalizeAppleNumber(positional[2], u"blue");
    if (!red || !green || !blue)
        return std::nullopt;
    const double alpha = positional.size() == 4 ? normalizeAppleNumber(positional[3], u"alpha").value_or(1) : 1;
    return SRGBColor{clampUnit(*red), clampUnit(*green), clampUnit(*blue), clampUnit(alpha)};
}

} // namespace ColorUtils
