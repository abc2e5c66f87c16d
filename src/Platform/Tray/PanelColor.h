#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <optional>

// The colour a panel shows around the tray item, read from a picture of it.
namespace PanelColor {

// The colour most of the picture's pixels have outside `item` (in the
// picture's own coordinates): pixels are grouped by nearness, so that a
// gradient or a few stray pixels of another item do not decide, and the
// largest group's mean is taken. None when too few pixels lie outside the item.
std::optional<QColor> around(const QImage& picture, const QRect& item);

// The same over the pixels in `bar` alone: the part of the picture that
// shows the panel (nothing of the item, nor of windows lying over it).
std::optional<QColor> within(const QImage& picture, const QRegion& bar);

}  // namespace PanelColor
