/*
 * Turns mouse presses outside a view into a deferred callback, using an event filter on the whole
 * application. The filter judges the position at the moment of the press, but reads the two flags
 * one event loop turn later, after the press has been handled.
 */
#include "Views/Spaces/SpaceNameOutsideClickMonitor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

SpaceNameOutsideClickMonitor::SpaceNameOutsideClickMonitor(QWidget* view, std::function<void()> onClickOutside,
                                                           QObject* parent)
    : QObject(parent), view_(view), onClickOutside_(std::move(onClickOutside)) {
    qApp->installEventFilter(this);
}

SpaceNameOutsideClickMonitor::~SpaceNameOutsideClickMonitor() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

// For a view of 100 by 20 at (0, 0) this gives x -32 to -1 and y -10 to 29: it touches the view's
// left edge without overlapping it.
QRect SpaceNameOutsideClickMonitor::iconStrip(const QRect& bounds) {
    return {bounds.x() - 32, bounds.y() - 10, 32, bounds.height() + 20};
}

bool SpaceNameOutsideClickMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A press travels up through the parents of its target; count it once.
    if (mouse->timestamp() != 0 && mouse->timestamp() == lastTimestamp_) {
        return false;
    }
    // Recorded even while disabled, so a press that enables the monitor on its way up to a parent
    // is not then taken for an outside click.
    lastTimestamp_ = mouse->timestamp();
    if (!isEnabled_ || !view_ || !view_->isVisible() || !view_->window()) {
        return false;
    }
    const QPoint local = view_->mapFromGlobal(mouse->globalPosition().toPoint());
    if (view_->rect().contains(local)) {
        return false;  // a click into the field
    }
    const bool inIconStrip = iconStrip(view_->rect()).contains(local);
    QPointer<SpaceNameOutsideClickMonitor> self(this);
    // The wait lets the press's own target act first, for instance by opening the picker or ending
    // the rename.
    QTimer::singleShot(0, this, [self, inIconStrip] {
        if (self && self->isEnabled_ && !self->isEmojiPickerPresented_ && !inIconStrip && self->onClickOutside_) {
            self->onClickOutside_();
        }
    });
    return false;
}
