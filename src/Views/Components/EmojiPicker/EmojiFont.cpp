/*
 * Draws emoji from one named colour font and falls back to a dashed box when that font lacks a
 * glyph. draw() asks canDraw() first, and both work on displayText(), so the check covers the same
 * text that is painted.
 */
#include "Views/Components/EmojiPicker/EmojiFont.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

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

// Checks code point by code point and remembers the answer under the unstripped text. For U+1F3F3
// U+FE0F U+200D U+1F308 the selector is removed, the joiner skipped and the two pictures looked
// up. Empty text is not drawable. The cache has no lock, so calls must stay on one thread.
bool canDraw(const QString& emoji) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(emoji);
    if (found != known.constEnd()) {
        return *found;
    }
    const QFontMetrics metrics(font(32));
    bool drawable = !emoji.isEmpty();
    for (char32_t c : displayText(emoji).toUcs4()) {
        // Joiners and tag or keycap marks carry no picture of their own.
        if (c == 0x200D || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F)) continue;
        drawable = drawable && metrics.inFontUcs4(c);
    }
    known.insert(emoji, drawable);
    return drawable;
}

void draw(QPainter& painter, const QRectF& rect, const QString& emoji, int pixelSize, const QColor& placeholderColor) {
    if (canDraw(emoji)) {
        // This path leaves the emoji font set on the painter and uses the caller's pen; the
        // placeholder path restores the painter's state.
        painter.setFont(font(pixelSize));
        painter.drawText(rect, Qt::AlignCenter, displayText(emoji));
        return;
    }
    const qreal side = pixelSize * 0.85;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(placeholderColor, std::max(1.0, pixelSize / 16.0), Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, side / 5, side / 5);
    QFont mark = painter.font();
    mark.setPixelSize(std::max(6, int(side * 0.6)));
    painter.setFont(mark);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}

}  // namespace EmojiFont
