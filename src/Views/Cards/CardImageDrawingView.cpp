/*
 * Works out where an image lands in a frame and draws it there, scaled smoothly.
 */
#include "Views/Cards/CardImageDrawingView.h"

#include <QPainter>

QRectF CardImageDrawingView::targetRect(QSizeF s, Mode mode, QRectF bounds) {
    if (s.width() <= 0 || s.height() <= 0) {
        return {};
    }
    QSizeF size = s;
    if (mode != Mode::center) {
        const double kx = bounds.width() / s.width();
        const double ky = bounds.height() / s.height();
        // A 200 by 100 image in a 50 by 50 frame has factors 0.25 and 0.5: fitted it becomes 50 by
        // 25, filled 100 by 50. A filled image may overflow the frame, and paint() does not clip
        // it.
        const double k = mode == Mode::aspectFit ? std::min(kx, ky) : std::max(kx, ky);
        size = QSizeF(k * s.width(), k * s.height());
    }
    const QPointF center = bounds.center();
    return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
}

void CardImageDrawingView::paint(QPainter& painter) const {
    const QRectF target = targetRect(m_image.deviceIndependentSize(), m_mode, m_frame);
    if (target.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The source rectangle is in the image's pixels, while the target uses its device-independent
    // size.
    painter.drawImage(target, m_image, QRectF(QPointF(0, 0), QSizeF(m_image.size())));
    painter.restore();
}
