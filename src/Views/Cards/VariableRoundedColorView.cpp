/*
 * Builds a closed outline with four separate corner radii and fills it with one colour.
 */
#include "Views/Cards/VariableRoundedColorView.h"

#include <QPainter>

QPainterPath VariableRoundedColorView::path() const {
    const QRectF b = m_frame;
    // Two corners on a side can then not overlap: in a 40 by 20 frame a radius of 15 becomes 10,
    // and a negative one becomes 0.
    auto clamp = [&](double r) { return std::max(0.0, std::min({r, b.height() / 2, b.width() / 2})); };
    const double tl = clamp(m_radii.topLeft);
    const double tr = clamp(m_radii.topRight);
    const double bl = clamp(m_radii.bottomLeft);
    const double br = clamp(m_radii.bottomRight);
    QPainterPath path;
    path.moveTo(b.left() + tl, b.top());
    path.lineTo(b.right() - tr, b.top());
    // Qt measures angles counter-clockwise from three o'clock, so starting at 90 and sweeping -90
    // runs clockwise from the top to the right edge.
    path.arcTo(QRectF(b.right() - 2 * tr, b.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(b.right(), b.bottom() - br);
    path.arcTo(QRectF(b.right() - 2 * br, b.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(b.left() + bl, b.bottom());
    path.arcTo(QRectF(b.left(), b.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(b.left(), b.top() + tl);
    path.arcTo(QRectF(b.left(), b.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

void VariableRoundedColorView::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(), m_color);
    painter.restore();
}
