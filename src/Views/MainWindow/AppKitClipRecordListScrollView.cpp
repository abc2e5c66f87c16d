/*
 * Reduces a scroll area to a scroll position with hooks. It shows no scroll bars and fills no
 * background, and passes painting, scrolling, resizing and wheel input to callbacks, skipping one
 * that is not set.
 */
#include "Views/MainWindow/AppKitClipRecordListScrollView.h"

#include "Utils/RegionPainting.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

AppKitClipRecordListScrollView::AppKitClipRecordListScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
}

void AppKitClipRecordListScrollView::paintEvent(QPaintEvent* event) {
    if (onPaintBeneathItems) {
        QPainter painter(viewport());
        paintPerRectangle(painter, event->region(), [&](const QRect& rect) { onPaintBeneathItems(painter, rect); });
    }
}

// Replaces the base version, which would repaint the whole viewport: moving and repainting the
// content is left to onScroll.
void AppKitClipRecordListScrollView::scrollContentsBy(int, int) {
    if (onScroll) {
        onScroll();
    }
}

void AppKitClipRecordListScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (onViewportResize) {
        onViewportResize();
    }
}

void AppKitClipRecordListScrollView::wheelEvent(QWheelEvent* event) {
    // Runs before the base class moves the scroll bar, so the listener hears of the wheel before
    // onScroll reports the new position.
    if (onLiveScroll) {
        onLiveScroll();
    }
    QAbstractScrollArea::wheelEvent(event);
}
