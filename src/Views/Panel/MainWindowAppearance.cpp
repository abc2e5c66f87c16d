/*
 * Picks the backdrop's colours from a light or dark flag, which isDarkAppearance() derives from a
 * palette; the tint alone also reads stored settings.
 */
#include "Views/Panel/MainWindowAppearance.h"

#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace MainWindowAppearance {

bool isDarkAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor backdropTintColor(bool dark, double lightAlpha, double darkAlpha) {
    double alpha = dark ? darkAlpha : lightAlpha;
    // std::clamp would let NaN through, as every comparison with it is false, so non-finite values
    // are settled first: NaN and minus infinity give 0, plus infinity gives 1.
    if (!std::isfinite(alpha)) {
        alpha = std::isnan(alpha) ? 0.0 : (alpha > 0 ? 1.0 : 0.0);
    }
    alpha = std::clamp(alpha, 0.0, 1.0);
    QColor color = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    color.setAlphaF(float(alpha));
    return color;
}

QColor backdropTintColor(bool dark) {
    const SettingsStore& store = SettingsStore::shared();
    return backdropTintColor(dark, store.value(SettingsKeys::mainWindowLightBackdropTintAlpha),
                             store.value(SettingsKeys::mainWindowDarkBackdropTintAlpha));
}

QColor materialColor(bool dark, bool translucent) {
    QColor color = dark ? QColor(44, 44, 46) : QColor(236, 236, 238);
    color.setAlphaF(translucent ? 0.82f : 1.0f);
    return color;
}

QColor outerBorderColor(bool dark) {
    // The alpha is in 0...255: 0.1 * 255 = 25.5 rounds to 26 for dark, 0.04 * 255 = 10.2 to 10 for
    // light.
    return dark ? QColor(255, 255, 255, qRound(0.1 * 255)) : QColor(0, 0, 0, qRound(0.04 * 255));
}

QColor insideBorderColor(bool dark) {
    return QColor(255, 255, 255, qRound((dark ? 0.08 : 0.16) * 255));
}

QColor dotColor(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }

}  // namespace MainWindowAppearance
