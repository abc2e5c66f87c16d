/*
 * Paints a faint checkerboard by listing the filled cells for the widget's current size and
 * filling one rectangle for each. The list is rebuilt at every paint, so a resize needs no
 * bookkeeping, and the tint follows the colour scheme read at the same moment.
 */
#include "Views/Detail/ClipRecordDetailCheckerboardView.h"

#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

#include <cmath>

ClipRecordDetailCheckerboardView::ClipRecordDetailCheckerboardView(double squareSize, QWidget* parent)
    : QWidget(parent), squareSize_(squareSize) {
    setObjectName(QStringLiteral("ClipRecordDetailCheckerboardView"));
}

QList<QPoint> ClipRecordDetailCheckerboardView::filledSquares(const QSizeF& size, double squareSize) {
    QList<QPoint> squares;
    // Written as a negation so that a NaN square size is turned away too; an infinite or NaN
    // canvas would make the casts to int below undefined.
    if (!(squareSize > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 0 ||
        size.height() < 0) {
        return squares;
    }
    // Rounded up so the strip at the edge is covered: width 25 with squares of 10 gives 3 columns,
    // the last one cut off by the widget.
    const int columns = int(std::ceil(size.width() / squareSize));
    const int rows = int(std::ceil(size.height() / squareSize));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if ((row + column) % 2 == 0) {
                squares << QPoint(column, row);
            }
        }
    }
    return squares;
}

void ClipRecordDetailCheckerboardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool light = ClipRecordDetailStyle::colorScheme(this) == ColorScheme::light;
    const QColor fill = light ? QColor(0, 0, 0, qRound(0.04 * 255)) : QColor(255, 255, 255, qRound(0.06 * 255));
    for (const QPoint& square : filledSquares(size(), squareSize_)) {
        painter.fillRect(QRectF(square.x() * squareSize_, square.y() * squareSize_, squareSize_, squareSize_), fill);
    }
}
