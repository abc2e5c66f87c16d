/*
 * Wraps an actions panel in a frameless popup of the panel's own size. The same 16-radius shape
 * serves twice: as the window mask and as the filled background behind the panel, which itself
 * paints only an outline.
 */
#include "Views/Actions/ActionsPanelPopover.h"

#include "Views/Actions/ActionsPanelView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ActionsPanelPopover::ActionsPanelPopover(ActionsPanelView *panel) : content(panel)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The panel must already have its final size here: the mask below is cut once, from this size.
    setFixedSize(panel->size());
    // Without a compositor the window cannot be translucent: round its shape instead.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ActionsPanelPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(shape, palette().color(QPalette::Window));
}
