#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

namespace pelutest {

// A pointer gesture given through the XTest extension, as a mouse gives it,
// one step at a time: each step goes to the X server only once a window or
// widget of this process has been handed the step before. Steps sent on a
// clock are not enough: the X connection merges the moves a busy program
// has not read yet, so a drag sent that way can arrive as one jump.
//
// The steps go on from a timer, so they also go on inside a nested event
// loop, such as the one a drag runs until the button is released.
class PointerGesture : public QObject {
public:
    PointerGesture();
    ~PointerGesture() override;

    // Moves the pointer to `global`; seen as a move (or a drag's move) there.
    // A pointer that is there already has nothing left to show.
    PointerGesture& moveTo(QPoint global);
    // Moves it to `to` in `steps` even moves from `from`, each seen in turn.
    PointerGesture& glide(QPoint from, QPoint to, int steps);
    // Presses or releases a button where the pointer is; seen as the press,
    // and as the release or the drop that a release ends a drag with.
    PointerGesture& press(int button = 1);
    PointerGesture& release(int button = 1);

    // Sends the steps and returns once the last one has been seen, or false
    // once `timeout` has passed first.
    bool run(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Sends every step at once, as a hand moves while the program is busy:
    // the program reads them all together. True once the server has them.
    bool sendAtOnce();
    // The step still waiting to be seen, for a failure message.
    QString pendingStep() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handed {
        QEvent::Type type;
        QPoint global;
    };
    struct Step {
        QString name;
        std::function<bool()> send;  // false: nothing was sent that could be seen
        std::function<bool(const QList<Handed>&)> seen;
    };

    // A press or release of `button` (`type`), seen once this process is
    // handed an event of one of the types `seenAs`.
    PointerGesture& buttonStep(const QString& name, uint8_t type, int button, const QList<QEvent::Type>& seenAs);
    void fakeInput(uint8_t type, uint8_t detail, QPoint global = {});
    QPoint pointer();
    void advance();

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QList<Step> steps_;
    qsizetype next_ = 0;       // the step to send next
    bool waiting_ = false;     // the step before `next_` was sent and is not seen yet
    QList<Handed> handed_;     // what this process was handed since that step was sent
    bool atOnce_ = false;      // sending every step in one write
    QTimer timer_;
};

}  // namespace pelutest
