#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

// A full-screen window over one screen that shows a still image of it, a magnifier
// around the pointer and the colour under the pointer. A left click picks that
// colour; Escape or a right click cancels.
class ScreenColorOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int magnifiedPixels = 15; // odd: the pointer's pixel sits in the middle
    static constexpr int magnification = 9;

    // `shot` is the screen's image in device pixels; `geometry` the screen's area.
    ScreenColorOverlay(QImage shot, const QRect &geometry);

    std::function<void(std::optional<QColor>)> onFinished;

    // The colour of the screen image under a point of this window; nothing outside it.
    std::optional<QColor> colorAt(const QPoint &localPosition) const;
    QPoint pointerPosition() const { return pointer; }
    void setPointerPosition(const QPoint &localPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPoint imagePoint(const QPoint &localPosition) const;
    void finish(std::optional<QColor> color);
    void grabInput();

    QImage shot;
    QPoint pointer;
    int grabAttempts = 0;
};
