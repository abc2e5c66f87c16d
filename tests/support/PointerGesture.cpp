/*
 * Builds a queue of fake pointer input and plays it to this process's own windows. moveTo, press
 * and release append steps; run then puts a filter on the application and starts a timer whose
 * ticks call advance. The filter gathers pointer events in handed_, and advance sends the step at
 * next_ only after the step before it has been found there. sendAtOnce goes through the same queue
 * without waiting for events. next_ is not reset, so steps added after a finished run go on from
 * there.
 */
#include "support/PointerGesture.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>

namespace pelutest {

namespace {

// Where on the screen a drag's event lies: its place is the receiver's own.
QPoint globalOf(QObject* receiver, const QPointF& local) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) {
        return widget->mapToGlobal(local).toPoint();
    }
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        return window->mapToGlobal(local).toPoint();
    }
    return {-1, -1};
}

}  // namespace

// Without a connection root_ stays XCB_WINDOW_NONE, which makes run and sendAtOnce return false
// before they send anything.
PointerGesture::PointerGesture() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!xcb_connection_has_error(connection_.get())) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
}

// The application object must still exist here. Taking off a filter that run has removed already
// does nothing.
PointerGesture::~PointerGesture() { QCoreApplication::instance()->removeEventFilter(this); }

PointerGesture& PointerGesture::moveTo(QPoint global) {
    steps_.append({QStringLiteral("move to (%1, %2)").arg(global.x()).arg(global.y()),
                   [this, global] {
                       // A motion to where the pointer is already would bring no event, and the
                       // step would wait until the timeout. Sending at once skips the query, whose
                       // round trip would push out the requests gathered so far.
                       if (!atOnce_ && pointer() == global) {
                           return false;
                       }
                       fakeInput(XCB_MOTION_NOTIFY, 0, global);
                       return true;
                   },
                   [global](const QList<Handed>& handed) {
                       // A move into another window can show up as an Enter or a DragEnter, so
                       // these count too, provided the position is exactly the target.
                       return std::any_of(handed.cbegin(), handed.cend(), [&](const Handed& h) {
                           return h.global == global &&
                                  (h.type == QEvent::MouseMove || h.type == QEvent::Enter ||
                                   h.type == QEvent::DragEnter || h.type == QEvent::DragMove);
                       });
                   }});
    return *this;
}

PointerGesture& PointerGesture::glide(QPoint from, QPoint to, int steps) {
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the rounding of one step out of the next: from x 0 to
        // 10 in 4 steps gives 3, 5, 8 and 10. The last lands on `to` exactly; `from` itself is not
        // sent.
        moveTo(from + (to - from) * step / steps);
    }
    return *this;
}

PointerGesture& PointerGesture::press(int button) {
    return buttonStep(QStringLiteral("press button %1").arg(button), XCB_BUTTON_PRESS, button,
                      {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick});
}

PointerGesture& PointerGesture::release(int button) {
    // A drag in progress takes the release for itself and drops.
    return buttonStep(QStringLiteral("release button %1").arg(button), XCB_BUTTON_RELEASE, button,
                      {QEvent::MouseButtonRelease, QEvent::Drop});
}

PointerGesture& PointerGesture::buttonStep(const QString& name, uint8_t type, int button,
                                           const QList<QEvent::Type>& seenAs) {
    steps_.append({name,
                   [this, type, button] {
                       fakeInput(type, uint8_t(button));
                       return true;
                   },
                   [seenAs](const QList<Handed>& handed) {
                       // The type alone decides: neither the position nor the button is compared.
                       return std::any_of(handed.cbegin(), handed.cend(),
                                          [&](const Handed& h) { return seenAs.contains(h.type); });
                   }});
    return *this;
}

bool PointerGesture::run(std::chrono::milliseconds timeout) {
    if (root_ == XCB_WINDOW_NONE) {
        return false;
    }
    QCoreApplication::instance()->installEventFilter(this);
    timer_.start();
    // next_ reaches the end as soon as the last step is sent; that step has been seen only when
    // waiting_ has dropped too.
    const bool done = waitUntil([this] { return next_ == steps_.size() && !waiting_; }, timeout);
    timer_.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    return done;
}

bool PointerGesture::sendAtOnce() {
    if (root_ == XCB_WINDOW_NONE) {
        return false;
    }
    // One write: the server takes them in one go and passes them on together.
    atOnce_ = true;
    for (; next_ < steps_.size(); ++next_) {
        steps_[next_].send();
    }
    atOnce_ = false;
    // Its answer comes once the server has taken every request before it.
    xcb_connection_t* c = connection_.get();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool taken = reply != nullptr;
    std::free(reply);
    return taken;
}

QString PointerGesture::pendingStep() const {
    if (waiting_) {
        QString step = steps_[next_ - 1].name;
        if (!handed_.isEmpty()) {
            step += QStringLiteral(" (last handed: event %1 at (%2, %3))")
                        .arg(int(handed_.last().type))
                        .arg(handed_.last().global.x())
                        .arg(handed_.last().global.y());
        }
        return step;
    }
    return next_ < steps_.size() ? steps_[next_].name : QString();
}

bool PointerGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        handed_.append({event->type(), static_cast<QMouseEvent*>(event)->globalPosition().toPoint()});
        break;
    case QEvent::Enter:
        if (auto* enter = dynamic_cast<QEnterEvent*>(event)) {
            handed_.append({event->type(), enter->globalPosition().toPoint()});
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        handed_.append({event->type(), globalOf(watched, static_cast<QDropEvent*>(event)->position())});
        break;
    default:
        break;
    }
    // Watches without taking: the event goes on to its receiver.
    return false;
}

void PointerGesture::fakeInput(uint8_t type, uint8_t detail, QPoint global) {
    xcb_connection_t* c = connection_.get();
    // Detail 0 makes a motion absolute, measured on root_; for a button, detail is its number and
    // the position is not used.
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_WINDOW_NONE,
                        int16_t(global.x()), int16_t(global.y()), 0);
    if (!atOnce_) {
        xcb_flush(c);
    }
}

QPoint PointerGesture::pointer() {
    xcb_connection_t* c = connection_.get();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root_), nullptr);
    const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    std::free(reply);
    return at;
}

void PointerGesture::advance() {
    if (waiting_) {
        if (!steps_[next_ - 1].seen(handed_)) {
            return;
        }
        waiting_ = false;
    }
    while (next_ < steps_.size()) {
        Step& step = steps_[next_++];
        // Cleared before sending, so that an event left from an earlier step cannot pass for this
        // one.
        handed_.clear();
        // A step that sends nothing is passed over within the same tick.
        if (step.send()) {
            waiting_ = true;
            return;
        }
    }
    timer_.stop();
}

}  // namespace pelutest
