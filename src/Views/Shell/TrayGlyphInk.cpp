#include "Views/Shell/TrayGlyphInk.h"

#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

namespace {
// A preferred ink (the host's, the desktop's text colour) keeps its place
// while it falls short of the best by no more than this share of the bar:
// a line or two at the bar's edge (a highlight, a border) do not take it
// away.
constexpr double kStrayShare = 0.1;

QColor opaque(QColor color) {
    color = color.toRgb();
    color.setAlpha(255);
    return color;
}

// How an ink reads on the pixels of a bar.
struct Reach {
    double share = 0;         // of the pixels against which it reaches the least contrast
    double meanContrast = 0;  // over all of them
};

Reach reachOn(const QColor& ink, const QList<TrayPanelLook::Shade>& shades, qint64 total) {
    qint64 reached = 0;
    double contrastSum = 0;
    for (const TrayPanelLook::Shade& shade : shades) {
        const double contrast = TrayGlyphInk::contrast(ink, shade.colour);
        if (contrast >= TrayGlyphInk::minimumContrast) {
            reached += shade.pixels;
        }
        contrastSum += contrast * double(shade.pixels);
    }
    return {double(reached) / double(total), contrastSum / double(total)};
}
}  // namespace

double TrayGlyphInk::contrast(const QColor& a, const QColor& b) {
    const double la = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(a));
    const double lb = ClipRecordRichTextColorMetrics::relativeLuminance(opaque(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayGlyphInk TrayGlyphInk::forPanel(const TrayPanelLook& panel, const QColor& desktopText) {
    QList<TrayPanelLook::Shade> shades;
    qint64 total = 0;
    for (const TrayPanelLook::Shade& shade : panel.background) {
        if (shade.colour.isValid() && shade.pixels > 0) {
            shades.append({opaque(shade.colour), shade.pixels});
            total += shade.pixels;
        }
    }
    const std::optional<QColor> host =
        panel.hostInk && panel.hostInk->isValid() ? std::optional(opaque(*panel.hostInk)) : std::nullopt;
    if (total == 0) {
        if (host) {
            return {*host, {}};
        }
        const QColor ink = desktopText.isValid() ? opaque(desktopText) : QColor(Qt::black);
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        return {ink, contrast(black, ink) >= contrast(white, ink) ? black : white};
    }
    // Black or white, whichever reads on more of the bar; on as much, the
    // one that stands out more on average.
    const Reach black = reachOn(QColor(Qt::black), shades, total);
    const Reach white = reachOn(QColor(Qt::white), shades, total);
    const bool blackIsBetter =
        black.share != white.share ? black.share > white.share : black.meanContrast >= white.meanContrast;
    const Reach& plain = blackIsBetter ? black : white;
    // The host's ink, else the desktop's text colour, where it reads on
    // about as much of the bar as the best.
    std::optional<Reach> hostReach;
    std::optional<Reach> textReach;
    if (host) {
        hostReach = reachOn(*host, shades, total);
    }
    if (desktopText.isValid()) {
        textReach = reachOn(opaque(desktopText), shades, total);
    }
    double best = plain.share;
    for (const std::optional<Reach>& reach : {hostReach, textReach}) {
        if (reach) {
            best = std::max(best, reach->share);
        }
    }
    if (hostReach && hostReach->share >= best - kStrayShare) {
        return {*host, {}};
    }
    if (textReach && textReach->share >= best - kStrayShare) {
        return {opaque(desktopText), {}};
    }
    return {QColor(blackIsBetter ? Qt::black : Qt::white), {}};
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
