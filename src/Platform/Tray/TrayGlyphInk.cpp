/*
 * Tries the host's ink, then the desktop's text colour, each held to minimumContrast where a
 * background is known, and falls back to black or white. Colours are made opaque before they are
 * compared or returned.
 */
#include "Platform/Tray/TrayGlyphInk.h"

#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"

#include <algorithm>

namespace {
QColor opaque(QColor color) {
    color = color.toRgb();
    color.setAlpha(255);
    return color;
}

// Black or white, whichever stands out more against `color`.
QColor blackOrWhiteAgainst(const QColor& color) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return TrayGlyphInk::contrast(black, color) >= TrayGlyphInk::contrast(white, color) ? black : white;
}
}  // namespace

// The order of the arguments does not matter: luminances 1 and 0 give 1.05 / 0.05 = 21 either way,
// equal ones give 1.
double TrayGlyphInk::contrast(const QColor& a, const QColor& b) {
    const double la = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(a));
    const double lb = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayGlyphInk TrayGlyphInk::forPanel(const TrayPanelLook& panel, const QColor& desktopText) {
    const std::optional<QColor> background =
        panel.background && panel.background->isValid() ? std::optional(opaque(*panel.background)) : std::nullopt;
    if (panel.hostInk && panel.hostInk->isValid()) {
        const QColor host = opaque(*panel.hostInk);
        // With no background to measure against, a valid host ink is taken as it is.
        if (!background || contrast(host, *background) >= minimumContrast) {
            return {host, {}};
        }
    }
    if (background) {
        if (desktopText.isValid() && contrast(desktopText, *background) >= minimumContrast) {
            return {opaque(desktopText), {}};
        }
        return {blackOrWhiteAgainst(*background), {}};
    }
    const QColor ink = desktopText.isValid() ? opaque(desktopText) : QColor(Qt::black);
    // Only here is a second colour given, chosen against the ink itself.
    return {ink, blackOrWhiteAgainst(ink)};
}
