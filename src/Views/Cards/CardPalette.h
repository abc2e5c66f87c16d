#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QFont>

// The explicit colours and fonts of cards, one palette per colour scheme.
struct CardPalette {
    QColor label;
    QColor secondaryLabel;
    QColor windowBackground;
    QColor cardBackground;
    QColor grey;
    double shadowOpacity;

    static CardPalette forScheme(ColorScheme scheme);
    // The accent colour of the selection border.
    static QColor controlAccent();
    // The system font (or the monospaced one) at a pixel size and weight.
    static QFont font(double pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);
    // Sizes of the platform's regular and small system fonts.
    static constexpr double systemFontSize = 13;
    static constexpr double smallSystemFontSize = 11;
};
