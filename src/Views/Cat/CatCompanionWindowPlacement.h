#pragma once

#include <QRect>
#include <QSize>

// Where the cat stands: on the parent window's top edge, its right edge 38
// pixels in from the parent's right edge, kept inside the visible frame.
namespace CatCompanionWindowPlacement {
QRect frame(const QRect& parentFrame, const QRect& visibleFrame, const QSize& companionSize);
}
