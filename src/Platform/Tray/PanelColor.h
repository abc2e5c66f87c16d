#pragma once

#include "Platform/Tray/TrayPanelLook.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

// The colours a panel shows around the tray item, read from a picture of it.
namespace PanelColor {

// The shades of the bar in the picture's pixels outside `item` (in the
// picture's own coordinates), line by line along the bar (`along`: rows for
// a bar lying along the top or bottom edge, columns for one standing along a
// side). A line's colour is the one most of its pixels show, grouped by
// nearness (eight steps of 256 a channel), so that the glyph, a neighbour's
// edge or a clock's digits across a line do not decide; lines of the same
// colour make one shade, weighed by their pixels. A flat bar gives one
// shade, a gradient across the bar one a line. The largest come first, and
// shades of the same weight in the order of their colours, so that the same
// picture always gives the same list. Empty when too few pixels lie outside
// the item.
QList<TrayPanelLook::Shade> around(const QImage& picture, const QRect& item, Qt::Orientation along);

// The same over the pixels in `bar` alone: the part of the picture that
// shows the panel (nothing of the item, nor of windows lying over it).
QList<TrayPanelLook::Shade> within(const QImage& picture, const QRegion& bar, Qt::Orientation along);

}  // namespace PanelColor
