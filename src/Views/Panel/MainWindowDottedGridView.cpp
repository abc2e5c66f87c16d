/*
 * Lays out and draws an evenly spaced grid of dots. drawDots() gets its points from dotCenters(),
 * which works out the offsets for width and height separately and combines them. The setters only
 * store values and schedule no repaint, so whoever draws the dots must redraw after changing them.
 */
#include "Views/Panel/MainWindowDottedGridView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

MainWindowDottedGridView::MainWindowDottedGridView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MainWindowDottedGridView::setSpacing(double spacing) {
    spacing_ = spacing;
}

void MainWindowDottedGridView::setDotDiameter(double diameter) {
    dotDiameter_ = diameter;
}

void MainWindowDottedGridView::setViewOpacity(double opacity) {
    viewOpacity_ = opacity;
}

void MainWindowDottedGridView::setDotColor(const QColor& color) {
    dotColor_ = color;
}

QList<double> MainWindowDottedGridView::dotCenters(double length) const {
    const double d = dotDiameter_;
    const double s = spacing_;
    // Testing for good values and negating the result also catches NaN, which fails every
    // comparison.
    if (!(length > 0 && std::isfinite(length) && s > 0 && std::isfinite(s))) {
        return {};
    }
    const double r = d / 2;
    const double halfRest = (length - d) / 2;
    // Up to 8 is kept free at each end; a length below the diameter plus 16 gets a smaller inset,
    // down to none.
    const double inset = halfRest > 0 ? std::min(halfRest, 8.0) : 0.0;
    const double start = r + inset;
    const double end = length - inset - r;
    // A short length leaves room for one dot in the middle: length 10 with diameter 2 gives inset
    // 4, so start and end are both 5.
    if (end <= start) {
        return {length / 2};
    }
    const double available = end - start;
    // Rounding the count down widens the gaps to fill the length: length 100, diameter 2.4 and
    // spacing 12 leave 81.6, which makes 6 steps of 13.6 and 7 dots.
    const int steps = std::max(1, int(available / s));
    const double step = available / steps;
    QList<double> offsets;
    offsets.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        offsets.append(start + step * i);
    }
    return offsets;
}

QList<QPointF> MainWindowDottedGridView::dotCenters(const QRectF& rect) const {
    QList<double> columns = dotCenters(rect.width());
    QList<double> rows = dotCenters(rect.height());
    if (columns.isEmpty() || rows.isEmpty()) {
        return {};
    }
    // A single row or column has no corners; skipping there would drop its end dots.
    const bool skipCorners = columns.size() >= 2 && rows.size() >= 2;
    QList<QPointF> centers;
    centers.reserve(columns.size() * rows.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const bool edgeColumn = c == 0 || c == columns.size() - 1;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const bool edgeRow = r == 0 || r == rows.size() - 1;
            if (skipCorners && edgeColumn && edgeRow) {
                continue;
            }
            centers.append(QPointF(rect.x() + columns[c], rect.y() + rows[r]));
        }
    }
    return centers;
}

void MainWindowDottedGridView::drawDots(QPainter& painter, const QRectF& rect) const {
    if (!(spacing_ > 0 && dotDiameter_ > 0)) {
        return;
    }
    // The caller goes on painting with this painter, so its opacity, pen and brush must come back
    // unchanged.
    painter.save();
    // The dots never overlap: the grid's opacity is each dot's.
    painter.setOpacity(painter.opacity() * viewOpacity_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor_);
    const double r = dotDiameter_ / 2;
    for (const QPointF& center : dotCenters(rect)) {
        painter.drawEllipse(center, r, r);
    }
    painter.restore();
}
