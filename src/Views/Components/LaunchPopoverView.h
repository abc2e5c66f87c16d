#pragma once

#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

// The small dark pill with a pointer that says the application is ready,
// shown once beside the tray item at launch. A tap anywhere on it calls onTap.
class LaunchPopoverView : public QWidget {
    Q_OBJECT
public:
    // Where the panel goes for an item at `item` on a screen whose whole
    // area is `screen` and whose area left to windows is `visible`.
    struct Placement {
        QRect frame;            // kept inside `visible`, 8 px from its sides
        bool pointsUp = true;   // under the item (a tray at the top of the screen)
        double pointerX = 0;    // the item's middle, in the panel's own coordinates
    };
    static Placement placeFor(const QRect& item, const QRect& screen, const QRect& visible);

    // pointsUp: the pointer sits on the top edge (the item is above the pill).
    // pointerX: where the pointer's tip would be, in the view's coordinates;
    // it stays over the pill, near an end when the item is beyond it.
    LaunchPopoverView(std::function<void()> onTap, bool pointsUp, double pointerX, QWidget* parent = nullptr);

    // The message, fixed at its first use for the rest of the process.
    static const QString& message();
    // The panel's size: the text width plus the pill's and the view's insets,
    // the text height plus the insets and the pointer.
    static QSize preferredSize();
    static QFont font();

    // The pill with its pointer, as drawn.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF pill() const;

    std::function<void()> onTap_;
    bool pointsUp_;
    double pointerX_;
};
