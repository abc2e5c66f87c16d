/*
 * Looks up the image once, at construction, and on each repaint draws either that image or a
 * tinted tile with a symbol, inside the same rounded clip.
 */
#include "Views/Preferences/FriendAppIconView.h"

#include "Utils/Assets.h"
#include "Utils/Images/SymbolImages.h"

#include <QPainter>
#include <QPainterPath>

FriendAppIconView::FriendAppIconView(QString assetName, QWidget* parent)
    : QWidget(parent), image_(PeluImages(std::move(assetName)).imageIfPresent().value_or(QImage())) {
    setFixedSize(52, 52);
}

void FriendAppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(clip);
    if (!image_.isNull()) {
        // Stretched to the full square, whatever the proportions of the image.
        painter.drawImage(QRectF(rect()), image_);
        return;
    }
    QColor tile = palette().color(QPalette::PlaceholderText);
    tile.setAlphaF(0.15f);
    painter.fillPath(clip, tile);
    QColor symbol = palette().color(QPalette::PlaceholderText);
    symbol.setAlphaF(0.4f);
    // Centred: (52 - 22) / 2 leaves 15 on each side.
    painter.drawImage(QRect(15, 15, 22, 22), SymbolImages::image(QStringLiteral("app.fill"), 22, symbol));
}
