/*
 * A left press on this empty widget hands the move to the platform through startSystemMove; other
 * buttons, or a window with no native handle yet, fall through to QWidget.
 */
#include "Views/Components/WindowDragRegion.h"

#include <QMouseEvent>
#include <QWindow>

WindowDragRegion::WindowDragRegion(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QString());
}

void WindowDragRegion::mousePressEvent(QMouseEvent* event) {
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (event->button() == Qt::LeftButton && handle) {
        // The window manager follows the pointer until the button is released.
        handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
