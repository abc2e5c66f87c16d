#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// An image drawn once and copied by the paints that follow. It is drawn
// again only when it is asked for at another pixel size or device pixel ratio,
// or after invalidate() (a change of what it shows); release() lets its memory
// go until it is asked for again.
class KeptImage {
public:
    // Makes the buffer for a pixel size and ratio; its pixels may hold anything.
    using Allocator = std::function<QImage(const QSize& pixels, qreal ratio)>;
    // Takes a buffer that is no longer kept (to reuse its memory elsewhere).
    using Recycler = std::function<void(QImage&& image)>;
    // Draws the whole image; the pixels are as the allocator or the last drawing left them.
    using Draw = std::function<void(QImage& image)>;

    // By default a plain premultiplied ARGB buffer is made and a dropped one freed.
    explicit KeptImage(Allocator allocate = {}, Recycler recycle = {});

    // The image at this size and ratio, drawn by `draw` first when it is new or stale.
    const QImage& image(const QSize& pixels, qreal ratio, const Draw& draw);
    // What was drawn last (null when nothing is kept).
    const QImage& current() const { return image_; }
    bool isNull() const { return image_.isNull(); }

    // The next image() draws again, into the same buffer when the size holds.
    void invalidate() { stale_ = true; }
    // Gives the buffer back; the next image() makes and draws a new one.
    void release();

private:
    Allocator allocate_;
    Recycler recycle_;
    QImage image_;
    bool stale_ = true;
};
