#include "Views/Components/EmojiPicker/EmojiFont.h"

namespace EmojiFont {

QFont font(int pixelSize) {
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

}  // namespace EmojiFont
