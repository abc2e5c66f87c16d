/*
 * Keeps one drawn buffer between paints, replacing it when size or ratio differ and redrawing it
 * when stale.
 */
#include "Utils/Images/KeptImage.h"

KeptImage::KeptImage(Allocator allocate, Recycler recycle)
    : allocate_(std::move(allocate)), recycle_(std::move(recycle)) {}

const QImage& KeptImage::image(const QSize& pixels, qreal ratio, const Draw& draw) {
    if (image_.isNull() || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        // This also marks the image stale, so a new buffer is drawn before it is returned.
        release();
        if (allocate_) {
            image_ = allocate_(pixels, ratio);
        } else {
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
        }
    }
    if (stale_) {
        // Cleared before drawing, so an invalidate() made by `draw` itself still counts.
        stale_ = false;
        draw(image_);
    }
    return image_;
}

void KeptImage::release() {
    if (recycle_ && !image_.isNull()) {
        recycle_(std::move(image_));
    }
    image_ = QImage();
    stale_ = true;
}
