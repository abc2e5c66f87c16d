#pragma once

#include <QImage>
#include <QSize>

// Pixel buffers for the cards' kept renderings. With the panel shown, a new
// card is drawn into the buffer of a card that left the grid instead of into
// freshly allocated memory, whose first touch (page faults, zeroing) costs more
// than the drawing. It keeps a few buffers, and none once no card is shown.
// New buffers are cut from huge pages where the system has them (see
// HugePageImage).
class CardRenderingPool {
public:
    static constexpr int capacity = 8;

    // An image of that size and pixel ratio; its pixels are left as they were.
    static QImage take(const QSize& pixels, qreal ratio);
    // Keeps an image for a later take() (while a card is shown and room is left).
    static void give(QImage&& image);

    // Cards on screen: the pool empties when the last one goes.
    static void cardShown();
    static void cardHidden();

    static int keptCount();
    // Huge-page blocks holding renderings (kept or on cards).
    static int hugePageBlockCount();
};
