#pragma once

#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QWidget>

// Squares of `squareSize` where row + column is even, faintly filled: the
// ground under transparent images.
class ClipRecordDetailCheckerboardView : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailCheckerboardView(double squareSize, QWidget* parent = nullptr);

    // The filled squares of a canvas as (column, row) pairs.
    static QList<QPoint> filledSquares(const QSizeF& size, double squareSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double squareSize_;
};
