#pragma once

#include <QFont>

// The colour emoji font, named explicitly so every emoji is drawn from it
// (the desktop's default font may carry monochrome emoji of its own).
namespace EmojiFont {

QFont font(int pixelSize);

}  // namespace EmojiFont
