/*
 * Maps a light or dark scheme to the detail views' colours and builds their fonts. Callers first
 * get the scheme from a widget's palette with colorScheme(), then pass it to the colour functions;
 * nothing is cached, so colours must be fetched again after a palette change.
 */
#include "Views/Detail/ClipRecordDetailStyle.h"

#include "Utils/RichText/ClipRecordRichTextFontResolver.h"
#include "Views/Panel/MainWindowAppearance.h"

#include <QWidget>

namespace ClipRecordDetailStyle {

// A null widget counts as light.
ColorScheme colorScheme(const QWidget* widget) {
    return widget && MainWindowAppearance::isDarkAppearance(widget->palette()) ? ColorScheme::dark
                                                                                : ColorScheme::light;
}

QColor primary(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
}
QColor secondary(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}
QColor tertiary(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
}
QColor contentBackground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC);
}
QColor material(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(0x2B, 0x2B, 0x2D) : QColor(0xF6, 0xF6, 0xF6);
}
// Scales the alpha the colour already has: the light secondary, 128 of 255, at 0.12 ends near
// 0.06.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Sized in pixels, not points, to fit layouts measured in pixels.
QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font(ClipRecordRichTextFontResolver::systemFontFamily(false));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace ClipRecordDetailStyle
