/*
 * Pairs a frame and corner radius with an image view that draws the picture, so that painting is a
 * matter of clipping, delegating and adding a border.
 */
#pragma once

#include "Views/Cards/CardImageDrawingView.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// An image filling a rounded frame, clipped to it, with an optional 1-point border.
class RoundedImageContainerView {
public:
    // The image view gets the same frame in fill mode, so whatever spills over is cut by the clip.
    RoundedImageContainerView(QRectF frame, double cornerRadius, std::optional<QColor> borderColor, QImage image)
        : m_frame(frame), m_cornerRadius(cornerRadius), m_borderColor(borderColor),
          m_image(std::move(image), CardImageDrawingView::Mode::aspectFill, frame) {}
    QRectF frame() const { return m_frame; }
    double cornerRadius() const { return m_cornerRadius; }
    std::optional<QColor> borderColor() const { return m_borderColor; }
    const CardImageDrawingView& imageView() const { return m_image; }
    void paint(QPainter& painter) const;

private:
    QRectF m_frame;
    double m_cornerRadius;
    // Without a colour, no border is drawn.
    std::optional<QColor> m_borderColor;
    CardImageDrawingView m_image;
};
