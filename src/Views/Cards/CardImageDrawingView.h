#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// An image drawn centred in a frame at its natural size, fitted or filled.
class CardImageDrawingView {
public:
    enum class Mode { center, aspectFit, aspectFill };

    CardImageDrawingView(QImage image, Mode mode, QRectF frame)
        : m_image(std::move(image)), m_mode(mode), m_frame(frame) {}

    const QImage& image() const { return m_image; }
    Mode mode() const { return m_mode; }
    QRectF frame() const { return m_frame; }

    // Where the image lands, centred on the frame; empty for an image without size.
    static QRectF targetRect(QSizeF imageSize, Mode mode, QRectF bounds);
    void paint(QPainter& painter) const;

private:
    QImage m_image;
    Mode m_mode;
    QRectF m_frame;
};
