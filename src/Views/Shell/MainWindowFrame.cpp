#include "Views/Shell/MainWindowFrame.h"

#include <algorithm>

namespace MainWindowFrame {

int horizontalCardCount(double screenWidth) {
    const double available = screenWidth - 16 - 24;
    const int count = available > 0 ? int(available / 248) : 0;
    return std::min(count, 5);
}

int cardsAcross(const QRect& full, const QRect& visible) {
    int count = horizontalCardCount(full.width());
    // Never wider than the screen's available area: a 1280-px screen holds four.
    while (count > 0 && horizontalPanelWidth(count) > visible.width()) {
        --count;
    }
    return count;
}

int horizontalPanelWidth(int cardsAcross) { return cardsAcross * 248 + cardsAcross * 12 + 16; }

QRect windowRect(PanelDockEdge edge, const QRect& full, const QRect& visible) {
    const int n = cardsAcross(full, visible);
    const int horizontalWidth = horizontalPanelWidth(n);
    const int margin = int(edgeMargin);
    const int verticalWidth = 272;
    const int verticalHeight = full.height() - 30 - margin;
    // Qt's y grows downwards: "above the bottom" is a smaller y.
    QRect frame;
    switch (edge.value) {
    case PanelDockEdge::top:
        frame = QRect(full.x() + (full.width() - horizontalWidth) / 2, visible.y() + margin, horizontalWidth, 360);
        break;
    case PanelDockEdge::bottom:
        frame = QRect(full.x() + (full.width() - horizontalWidth) / 2, full.y() + full.height() - margin - 360,
                      horizontalWidth, 360);
        break;
    case PanelDockEdge::left:
        frame = QRect(visible.x() + margin, full.y() + full.height() - margin - verticalHeight, verticalWidth,
                      verticalHeight);
        break;
    case PanelDockEdge::right:
        // Placed like the left panel, mirrored: a right panel never runs off the top.
        frame = QRect(visible.x() + visible.width() - verticalWidth - margin,
                      full.y() + full.height() - margin - verticalHeight, verticalWidth, verticalHeight);
        break;
    }
    // Never larger than the available area: a side that does not fit is cut
    // to it, less the margins, and the panel moved inside it along that side.
    if (frame.width() > visible.width()) {
        frame.setWidth(std::max(0, visible.width() - 2 * margin));
        frame.moveLeft(visible.x() + margin);
    }
    if (frame.height() > visible.height()) {
        frame.setHeight(std::max(0, visible.height() - 2 * margin));
        frame.moveTop(visible.y() + margin);
    }
    return frame;
}

}  // namespace MainWindowFrame
