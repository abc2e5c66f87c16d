#include "Views/Shell/TrayGlyphInk.h"

#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

namespace {
QColor opaque(QColor color) {
    color = color.toRgb();
    color.setAlpha(255);
    return color;
}

// Black or white, whichever stands out more against `color`.
QColor blackOrWhiteAgainst(const QColor& color) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return TrayGlyphInk::contrast(black, color) >= TrayGlyphInk::contrast(white, color) ? black : white;
}
}  // namespace

double TrayGlyphInk::contrast(const QColor& a, const QColor& b) {
    const double la = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(a));
    const double lb = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayGlyphInk TrayGlyphInk::forPanel(const TrayPanelLook& panel, const QColor& desktopText) {
    const std::optional<QColor> background =
        panel.background && panel.background->isValid() ? std::optional(opaque(*panel.background)) : std::nullopt;
    if (panel.hostInk && panel.hostInk->isValid()) {
        const QColor host = opaque(*panel.hostInk);
        if (!background || contrast(host, *background) >= minimumContrast) {
            return {host, {}};
        }
    }
    if (background) {
        if (desktopText.isValid() && contrast(desktopText, *background) >= minimumContrast) {
            return {opaque(desktopText), {}};
        }
        return {blackOrWhiteAgainst(*background), {}};
    }
    const QColor ink = desktopText.isValid() ? opaque(desktopText) : QColor(Qt::black);
    return {ink, blackOrWhiteAgainst(ink)};
}

QIcon TrayGlyphInk::templateIcon(const QString& resourcePath) const {
    QSvgRenderer renderer(resourcePath);
    if (!renderer.isValid()) {
        return {};
    }
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        // The outline takes one pixel in sixteen around the shape.
        const int width = outline.isValid() ? std::max(1, side / 16) : 0;
        QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        renderer.render(&painter, QRectF(width, width, side - 2 * width, side - 2 * width));
        painter.end();

        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        painter.begin(&image);
        if (width > 0) {
            QImage halo = shape;
            QPainter haloPainter(&halo);
            haloPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            haloPainter.fillRect(halo.rect(), outline);
            haloPainter.end();
            for (int dy = -width; dy <= width; ++dy) {
                for (int dx = -width; dx <= width; ++dx) {
                    painter.drawImage(dx, dy, halo);
                }
            }
        }
        QPainter shapePainter(&shape);
        shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapePainter.fillRect(shape.rect(), ink);
        shapePainter.end();
        painter.drawImage(0, 0, shape);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
