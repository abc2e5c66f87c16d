/*
 * Supplies the fixed colours of cards for each scheme, along with the accent colour and fonts. The
 * values in forScheme() are positional and must keep the order of the struct's fields.
 */
#include "Views/Cards/CardPalette.h"

#include "Utils/RichText/ClipRecordRichTextFontResolver.h"

#include <QGuiApplication>
#include <QPalette>

CardPalette CardPalette::forScheme(ColorScheme scheme) {
    if (scheme == ColorScheme::dark) {
        return CardPalette{QColor(255, 255, 255, 217), QColor(235, 235, 245, 153), QColor(50, 50, 50),
                           QColor(0, 0, 0, 77),        QColor(142, 142, 147),      0.24};
    }
    return CardPalette{QColor(0, 0, 0, 217), QColor(60, 60, 67, 153), QColor(236, 236, 236),
                       QColor(255, 255, 255, 191), QColor(142, 142, 147), 0.06};
}

QColor CardPalette::controlAccent() {
    // The fixed blue serves only when there is no application object to ask for a palette.
    return qGuiApp ? qGuiApp->palette().color(QPalette::Highlight) : QColor(0, 122, 255);
}

QFont CardPalette::font(double pixelSize, QFont::Weight weight, bool monospaced) {
    QFont font(ClipRecordRichTextFontResolver::systemFontFamily(monospaced));
    // Qt rejects pixel sizes of zero or less, so the rounded size is held at 1 or more: 0.4 rounds
    // to 0 and becomes 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    if (monospaced) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    return font;
}
