#pragma once

#include <QFont>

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

}  // namespace EmojiFont
