/*
 * Watches mouse presses across the whole application through an event filter and reports those
 * that land on one view: left presses with a click count, right presses without. makeView creates
 * the view and installs the filter, update swaps the callbacks, and dismantle removes the filter.
 * The filter first narrows events by type, button and position, then drops repeats, then counts
 * clicks. It returns false on every path, so the widgets below still receive their events.
 */
#include "Views/Panel/CardMouseDownMonitor.h"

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

// May be called repeatedly, and the destructor calls it too. qApp is null once the application
// object is gone, and then there is no filter left to remove. The view itself is not deleted here.
void CardMouseDownMonitor::dismantle() {
    if (m_installed && qApp) {
        qApp->removeEventFilter(this);
    }
    m_installed = false;
    m_view = nullptr;
}

// The flag keeps one installation at a time, though makeView and update both call this; after
// dismantle, either call installs the filter again.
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
    // The position alone is not enough: another window lying over the view would match too. The
    // cast also rejects receivers that are not widgets, which eventFilter relies on for its
    // static_cast.
    if (!widget || widget->window() != view->window()) {
        return false;
    }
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
    if (!isEventInsideView(watched, *mouse)) {
        return false;
    }
    // A press that nobody accepts travels up to the parents as a copy: report it once.
    auto* widget = static_cast<QWidget*>(watched);
    const bool repeated = m_lastReceiver && m_lastReceiver != widget && widget->isAncestorOf(m_lastReceiver) &&
                          m_lastType == int(type) && m_lastButton == int(mouse->button()) &&
                          m_lastGlobalPosition == mouse->globalPosition() && m_lastTimestamp == mouse->timestamp();
    // Remembered for repeats as well, so each further parent is compared with the one before it.
    m_lastReceiver = widget;
    m_lastType = int(type);
    m_lastButton = int(mouse->button());
    m_lastGlobalPosition = mouse->globalPosition();
    m_lastTimestamp = mouse->timestamp();
    if (repeated) {
        return false;
    }
    if (mouse->button() == Qt::RightButton) {
        // A right double-click event is ignored; only the press reports.
        if (type == QEvent::MouseButtonPress && m_onRightMouseDown) m_onRightMouseDown();
        return false;
    }
    // The click count: presses close in time and place count up. A double
    // click usually arrives as a press and then a double-click event; the
    // count was given with the press.
    const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
    if (!m_clock.isValid()) m_clock.start();
    const QPointF delta = mouse->globalPosition() - m_lastLeftPosition;
    // With a distance limit of 10, a shift of 6 and 3 adds up to 9 and continues the series, while
    // 6 and 5 gives 11 and starts again at 1.
    const bool continues = m_leftClickCount > 0 && now - m_lastLeftPress <= QApplication::doubleClickInterval() &&
                           std::abs(delta.x()) + std::abs(delta.y()) <= QApplication::startDragDistance();
    if (type == QEvent::MouseButtonDblClick) {
        if (continues && m_leftClickCount >= 2) {
            return false;
        }
        // Reached when no second press was counted: a press and then a double-click event gives 1,
        // then 2, and a double-click event on its own also gives 2.
        m_leftClickCount = std::max(2, continues ? m_leftClickCount + 1 : 2);
    } else {
        m_leftClickCount = continues ? m_leftClickCount + 1 : 1;
    }
    m_lastLeftPress = now;
    m_lastLeftPosition = mouse->globalPosition();
    if (m_onLeftMouseDown) m_onLeftMouseDown(m_leftClickCount);
    return false;  // observed, never consumed
}
