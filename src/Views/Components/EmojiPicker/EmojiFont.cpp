#include "Views/Components/EmojiPicker/EmojiFont.h"

namespace EmojiFont {

QFont font(int pixelSize) {
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

QString displayText(const QString& emoji) {
    QString text = emoji;
    text.remove(QChar(0xFE0F));
    return text;
}

}  // namespace EmojiFont
