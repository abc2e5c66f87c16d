#include "Views/Grid/ClipGridScrollArea.h"

#include "Utils/Images/RegionPainting.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

ClipGridScrollArea::ClipGridScrollArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
}

void ClipGridScrollArea::paintEvent(QPaintEvent* event) {
    if (onPaintBeneathItems) {
        QPainter painter(viewport());
        paintPerRectangle(painter, event->region(), [&](const QRect& rect) { onPaintBeneathItems(painter, rect); });
    }
}

void ClipGridScrollArea::scrollContentsBy(int, int) {
    if (onScroll) {
        onScroll();
    }
}

void ClipGridScrollArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (onViewportResize) {
        onViewportResize();
    }
}

void ClipGridScrollArea::wheelEvent(QWheelEvent* event) {
    if (onLiveScroll) {
        onLiveScroll();
    }
    QAbstractScrollArea::wheelEvent(event);
}
