/*
 * Paints a space's icon, an emoji as centred text or a symbol as a tinted image, from the widget's
 * own copy of the space. setSpace() replaces that copy and asks for a repaint, and paintEvent()
 * gets its fallbacks from drawnEmoji() and drawnSymbol().
 */
#include "Views/Detail/ClipRecordDetailSpaceIcon.h"

#include "Utils/Images/SymbolImages.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

ClipRecordDetailSpaceIcon::ClipRecordDetailSpaceIcon(const ClipSpace& space, QWidget* parent)
    : QWidget(parent), space_(space) {
    setObjectName(QStringLiteral("ClipRecordDetailSpaceIcon"));
    setFixedSize(16, 16);
    // Mouse events go to the widget underneath, so a button holding this icon gets clicks that
    // land on it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClipRecordDetailSpaceIcon::setSpace(const ClipSpace& space) {
    space_ = space;
    update();
}

QString ClipRecordDetailSpaceIcon::drawnEmoji() const {
    if (space_.iconType != IconType::emoji) {
        return QString();
    }
    return space_.icon.isEmpty() ? QStringLiteral("●") : space_.icon;
}

QString ClipRecordDetailSpaceIcon::drawnSymbol() const {
    if (space_.iconType != IconType::symbol) {
        return QString();
    }
    return space_.icon.isEmpty() ? QStringLiteral("circle") : space_.icon;
}

void ClipRecordDetailSpaceIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ClipRecordDetailStyle::primary(ClipRecordDetailStyle::colorScheme(this));
    if (space_.iconType == IconType::emoji) {
        painter.setFont(ClipRecordDetailStyle::systemFont(12, QFont::DemiBold));
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, drawnEmoji());
        return;
    }
    // Centred by hand: 2 + 12 + 2 fills the 16 pixels.
    painter.drawImage(QRectF(2, 2, 12, 12), SymbolImages::image(drawnSymbol(), 12, color));
}
