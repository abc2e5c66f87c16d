/*
 * Supplies the statistics' colours as functions of the scheme. The dimmer text colours are the
 * primary one with less opacity, and the dark card and the bar gradient are mixed from other
 * colours here, so changing a base colour carries through to them.
 */
#include "Views/Statistics/UsageStatisticsColors.h"

namespace UsageStatisticsColors {

// Exactly half lightness counts as light.
ColorScheme schemeFor(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

// An amount of 0 gives the first colour and 1 the second: red 47 moved 0.35 toward 255 gives about
// 120.
QColor mixed(const QColor& color, const QColor& other, double amount) {
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    const auto mix = [amount](double x, double y) { return x + amount * (y - x); };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

QColor primaryText(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(254, 254, 254) : QColor(7, 7, 7);
}

namespace {
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}
}  // namespace

QColor secondaryText(ColorScheme scheme) {
    return withOpacity(primaryText(scheme), scheme == ColorScheme::dark ? 0.76 : 0.68);
}

QColor tertiaryText(ColorScheme scheme) {
    return withOpacity(primaryText(scheme), scheme == ColorScheme::dark ? 0.56 : 0.48);
}

QColor windowBackground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(25, 25, 24) : QColor(232, 233, 232);
}

QColor cardBackground(ColorScheme scheme) {
    // The dark card is the window colour moved slightly toward white, red 25 to about 36, so it
    // stands out from the window. The ring's hole uses this colour too.
    return scheme == ColorScheme::dark ? mixed(windowBackground(ColorScheme::dark), Qt::white, 0.05)
                                       : QColor(254, 254, 253);
}

QColor dataAccent() { return QColor(47, 88, 255); }

QColor barGradientBottom() { return dataAccent(); }

QColor barGradientTop() {
    static const QColor top = mixed(dataAccent(), Qt::white, 0.35);
    return top;
}

// The list is shared by reference; a caller that reorders it works on a copy.
const QList<QColor>& piePalette() {
    static const QList<QColor> palette{QColor(47, 88, 255),  QColor(255, 107, 107), QColor(255, 209, 102),
                                       QColor(6, 214, 160),  QColor(0, 184, 217),   QColor(142, 142, 147)};
    return palette;
}

}  // namespace UsageStatisticsColors
