/*
 * Draws a checkable button with a picture above a one-line caption, and an accent outline when
 * selected. The setters store state and ask for a repaint; setTitle() also renews the layout,
 * since the size hint depends on the text. The size hints, imageRect() and paintEvent() share
 * captionFont() and the same spacing constants, so a change to one of these moves both measuring
 * and drawing.
 */
#include "Views/Preferences/CatCompanionVariantButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kCaptionPixelSize = 11;
}

CatCompanionVariantButton::CatCompanionVariantButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);  // the checked state tells assistive tools which colour is chosen
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CatCompanionVariantButton::setTitle(const QString& title) {
    title_ = title;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void CatCompanionVariantButton::setImage(const QImage& image) {
    image_ = image;
    update();
}

// The outline follows isSelected_, while a click by itself alters only the checked state, so a
// choice shows once this is called.
void CatCompanionVariantButton::setSelected(bool selected) {
    isSelected_ = selected;
    setChecked(selected);
    update();
}

// This leaves QWidget's enabled state alone, so a dimmed button still takes clicks.
void CatCompanionVariantButton::setCatEnabled(bool enabled) {
    isCatEnabled_ = enabled;
    update();
}

QFont CatCompanionVariantButton::captionFont() const {
    QFont font = this->font();
    font.setPixelSize(kCaptionPixelSize);
    return font;
}

QSize CatCompanionVariantButton::sizeHint() const {
    const QFontMetrics metrics(captionFont());
    // A title 50 wide gives max(64, 50) + 2 * 8 = 80; one wider than the picture widens the
    // button.
    const int width = std::max(imageSide, metrics.horizontalAdvance(title_)) + 2 * horizontalPadding;
    const int height = verticalPadding + imageSide + spacing + metrics.height() + verticalPadding;
    return QSize(width, height);
}

QSize CatCompanionVariantButton::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // The title's width is left out, because paintEvent() shrinks and elides a caption that does
    // not fit.
    return QSize(imageSide + 2 * horizontalPadding, hint.height());
}

QRect CatCompanionVariantButton::imageRect() const {
    const QFontMetrics metrics(captionFont());
    const int contentHeight = imageSide + spacing + metrics.height();
    // Spare height is split above and below, and without any the picture stays at the top padding.
    // With a caption 14 high the content is 84, so a button 124 high gives 10 + (124 - 20 - 84) /
    // 2 = 20.
    const int top = verticalPadding + std::max(0, (height() - 2 * verticalPadding - contentHeight) / 2);
    const int left = (width() - imageSide) / 2;
    return QRect(left, top, imageSide, imageSide);
}

// Presses in the corners outside the rounded shape do not count as hits.
bool CatCompanionVariantButton::hitButton(const QPoint& pos) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape.contains(pos);
}

void CatCompanionVariantButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRect previewRect = imageRect();
    if (!image_.isNull()) {
        // Pixel art: nearest neighbour, never smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The image is stretched to 64 x 64 and drawn 8 to the right of imageRect(); the caption
        // stays centred on the button.
        painter.drawImage(previewRect.translated(imageOffsetX, 0), image_);
    }

    // The caption: one line, shrunk down to 80 % before it is elided.
    QFont font = captionFont();
    QFontMetrics metrics(font);
    const int available = width() - 2 * horizontalPadding;
    if (metrics.horizontalAdvance(title_) > available) {
        QFont smaller = font;
        // The cast cuts 8.8 down to 8 pixels.
        smaller.setPixelSize(std::max(1, int(kCaptionPixelSize * 0.8)));
        font = smaller;
        metrics = QFontMetrics(font);
    }
    const QString caption = metrics.elidedText(title_, Qt::ElideRight, available);
    QColor textColor = palette().color(QPalette::WindowText);
    if (!isCatEnabled_) {
        textColor = palette().color(QPalette::Disabled, QPalette::WindowText);
        // Some palettes give disabled text the normal colour; half opacity then makes the
        // difference visible.
        if (textColor == palette().color(QPalette::WindowText)) {
            textColor.setAlphaF(0.5);
        }
    }
    painter.setFont(font);
    painter.setPen(textColor);
    // QRect::bottom() is the last row inside the picture, hence the + 1 before the spacing.
    const QRect captionRect(horizontalPadding, previewRect.bottom() + 1 + spacing, available, metrics.height());
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter, caption);

    if (isSelected_) {
        // Naming the Active group keeps the outline's colour the same when the window loses focus.
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        accent.setAlphaF(isCatEnabled_ ? 0.9 : 0.35);
        QPen pen(accent, 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width of 2, the outline is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}
