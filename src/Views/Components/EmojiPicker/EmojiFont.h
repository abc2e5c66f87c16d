#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

// The colour emoji font, named explicitly so every emoji is drawn from it
// (the desktop's default font may carry monochrome emoji of its own).
namespace EmojiFont {

QFont font(int pixelSize);

// The text to draw for an emoji: the emoji without its variation selectors
// (U+FE0F). Qt shapes a selector inside a joiner sequence apart from the
// emoji font, which breaks sequences such as the rainbow flag into pieces;
// the font draws every emoji in colour without them. Stored and searched
// texts keep their selectors.
QString displayText(const QString& emoji);

// Whether the emoji font has a picture for the emoji. Debian 12's font
// predates Emoji 16.0, whose seven new entries of the table it cannot draw.
bool canDraw(const QString& emoji);

// Draws the emoji centred in the rectangle, or, when the font cannot draw
// it, an outlined placeholder with a question mark, so no cell stays blank.
void draw(QPainter& painter, const QRectF& rect, const QString& emoji, int pixelSize, const QColor& placeholderColor);

}  // namespace EmojiFont
