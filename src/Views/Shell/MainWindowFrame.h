#pragma once

#include "Storage/Settings/PanelDockEdge.h"

#include <QRect>

// Where the docked panel stands and how many cards it holds across: plain
// arithmetic on a screen's full and available frames.
namespace MainWindowFrame {

// Room kept between the panel and the screen's edge.
inline constexpr double edgeMargin = 4;

// Cards across for a screen width, at most five.
int horizontalCardCount(double screenWidth);
// Cards across on a screen with these full and available frames: as many as
// the width allows, fewer when the panel would be wider than the available area.
int cardsAcross(const QRect& full, const QRect& visible);
int horizontalPanelWidth(int cardsAcross);
// The panel frame for an edge, from the screen's full and visible frames;
// never larger than the visible frame.
QRect windowRect(PanelDockEdge edge, const QRect& full, const QRect& visible);

}  // namespace MainWindowFrame
