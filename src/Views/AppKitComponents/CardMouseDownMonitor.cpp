/*
 * Reports left and right mouse presses over one view through callbacks, without taking them from
 * the widgets they are meant for. makeView() creates the view to watch and puts a filter on the
 * whole application; eventFilter() then picks presses by button, repetition and position. update()
 * swaps the callbacks, and dismantle() removes the filter and forgets the view.
 */
#include "Views/AppKitComponents/CardMouseDownMonitor.h"

#include <QApplication>
#include <QMouseEvent>

CardMouseDownMonitor::CardMouseDownMonitor(std::function<void(int)> onLeftMouseDown,
                                           std::function<void()> onRightMouseDown, QObject* parent)
    : QObject(parent), m_onLeftMouseDown(std::move(onLeftMouseDown)), m_onRightMouseDown(std::move(onRightMouseDown)) {}

CardMouseDownMonitor::~CardMouseDownMonitor() {
    dismantle();
}

CardMouseDownMonitor::PassthroughView* CardMouseDownMonitor::makeView(QWidget* parent) {
    auto* view = new PassthroughView(parent);
    m_view = view;
    installMonitorIfNeeded();
    return view;
}

void CardMouseDownMonitor::update(std::function<void(int)> onLeftMouseDown, std::function<void()> onRightMouseDown) {
    m_onLeftMouseDown = std::move(onLeftMouseDown);
    m_onRightMouseDown = std::move(onRightMouseDown);
    installMonitorIfNeeded();
}

// May be called repeatedly, and also after the application object is gone, when there is no filter
// left to remove.
void CardMouseDownMonitor::dismantle() {
    if (m_installed && qApp) {
        qApp->removeEventFilter(this);
    }
    m_installed = false;
    m_view = nullptr;
}

// The flag matters because installing a filter again moves it ahead of those installed later.
// Without an application object it stays false, so a later call can try again.
void CardMouseDownMonitor::installMonitorIfNeeded() {
    if (m_installed || !qApp) {
        return;
    }
    qApp->installEventFilter(this);
    m_installed = true;
}

bool CardMouseDownMonitor::isEventInsideView(QObject* receiver, const QMouseEvent& event) const {
    PassthroughView* view = m_view;
    if (!view || !view->window() || view->isHidden() || !view->isVisible() || !view->parentWidget()) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Without this test, a press in a popup lying over the view would count, as only screen
    // positions are compared below.
    if (!widget || widget->window() != view->window()) {
        return false;
    }
    // The event's local position belongs to the receiver, so the global one is used: for a view at
    // (100, 50), a press at (150, 60) becomes (50, 10).
    const QPoint inView = view->mapFromGlobal(event.globalPosition().toPoint());
    return view->rect().contains(inView);
}

bool CardMouseDownMonitor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) {
        return false;
    }
    // One press reaches several receivers (the window, then widgets up the tree).
    if (event == m_lastEvent || (mouse->timestamp() == m_lastTimestamp && int(type) == m_lastType && m_lastTimestamp != 0)) {
        // Zero timestamps are not compared, as they cannot tell two presses apart.
        return false;
    }
    if (!isEventInsideView(watched, *mouse)) {
        return false;
    }
    // Remembered only after the position test: a press offered first to a receiver that is no
    // widget must still count when it reaches one.
    m_lastEvent = event;
    m_lastTimestamp = mouse->timestamp();
    m_lastType = int(type);
    if (mouse->button() == Qt::RightButton) {
        if (m_onRightMouseDown) m_onRightMouseDown();
    } else if (m_onLeftMouseDown) {
        // A double click calls this twice: with 1 for its first press, then with 2.
        m_onLeftMouseDown(type == QEvent::MouseButtonDblClick ? 2 : 1);
    }
    return false;  // observed, never consumed
}
