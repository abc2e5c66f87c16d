/*
 * Switches the given painter to difference blending and leaves it so for whatever is drawn next.
 */
#include "Views/Spaces/SpaceTabAdaptivePrimaryForeground.h"

#include <QPainter>

namespace SpaceTabAdaptivePrimaryForeground {

void apply(QPainter& painter) {
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
}

}  // namespace SpaceTabAdaptivePrimaryForeground
