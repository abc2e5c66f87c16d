#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// The faint grid of dots on the panel's backdrop. It never takes mouse events.
// The dots are drawn once into a kept image that repaints copy from (a card
// that moves repaints the dots under it); the image is dropped while the view
// is hidden.
class QPainter;

class MainWindowDottedGridView : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowDottedGridView(QWidget* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    double dotDiameter() const { return dotDiameter_; }
    void setDotDiameter(double diameter);
    QColor dotColor() const { return dotColor_; }
    // The opacity of the whole grid.
    double viewOpacity() const { return viewOpacity_; }
    void setViewOpacity(double opacity);
    void setDotColor(const QColor& color);

    // Every dot centre in the rectangle, column by column, without the four corners.
    QList<QPointF> dotCenters(const QRectF& rect) const;
    // The dot offsets along a length: evenly spread, first and last at the ends' insets.
    QList<double> dotCenters(double length) const;
    // Draws the dots of a grid filling `rect`, at the grid's opacity (the
    // panel's backdrop draws them into its own image; the view stays hidden
    // and paints nothing itself).
    void drawDots(QPainter& painter, const QRectF& rect) const;

private:
    double spacing_ = 12;
    double dotDiameter_ = 2.4;
    QColor dotColor_ = Qt::black;
    double viewOpacity_ = 1.0;
};
