/*
 * Computes the cat's rectangle from the parent's frame and clamps it to the visible area on both
 * axes.
 */
#include "Views/Cat/CatCompanionWindowPlacement.h"

#include <algorithm>

namespace CatCompanionWindowPlacement {

QRect frame(const QRect& parentFrame, const QRect& visibleFrame, const QSize& companionSize) {
    const int w = companionSize.width();
    const int h = companionSize.height();
    const int visibleLeft = visibleFrame.x();
    const int visibleRight = visibleFrame.x() + visibleFrame.width();
    const int visibleTop = visibleFrame.y();
    const int visibleBottom = visibleFrame.y() + visibleFrame.height();

    int x = visibleLeft;
    // Guards the clamp, whose bounds would cross if the cat were wider than the area; it then
    // stays left-aligned.
    if (visibleLeft <= visibleRight - w) {
        // A parent at x 100, 800 wide, and a 32-pixel cat give 830.
        x = parentFrame.x() + parentFrame.width() - 38 - w;
        x = std::min(std::max(x, visibleLeft), visibleRight - w);
    }
    // y grows downwards: the cat's bottom edge sits on the parent's top edge.
    int y = visibleBottom - h;
    if (visibleTop <= visibleBottom - h) {
        y = parentFrame.y() - h;
        y = std::min(std::max(y, visibleTop), visibleBottom - h);
    }
    return QRect(x, y, w, h);
}

}  // namespace CatCompanionWindowPlacement
