#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Brings the file manager to the front after it was asked to show files:
// window managers that prevent focus stealing leave its new window behind
// the one the user was in, or hand the keyboard back to that one when the
// panel hides. Right away, and once more a quarter of a second later, the
// newest window of the file manager's process is activated on behalf of the
// user's click. The request carries no time of its own: the keyboard may
// have been handed back to the earlier window after the click, and a window
// manager that weighs times (marco) refuses a request older than that.
// A file manager whose window has not mapped yet is looked for every quarter
// of a second for a few seconds.
//
// It stands back as soon as the user has moved on: the panel is shown again,
// a window other than the file manager's and the one active when it began
// becomes active, or another window does after the file manager's was in
// front. Main thread only; a child of the application, it deletes itself
// when done.
class FileManagerForeground : public QObject {
    Q_OBJECT
public:
    // Whether the user has moved on in a way the desktop does not tell (the
    // panel shown again); none to ask nothing.
    using MovedOn = std::function<bool()>;

    // Starts for the process `pid` (nothing when 0 or this one).
    static void start(qint64 pid, MovedOn movedOn);

    static constexpr int intervalMs = 250;
    static constexpr int lookingMs = 5000;

private:
    FileManagerForeground(qint64 pid, MovedOn movedOn);
    void step();
    void finish();

    qint64 pid_;
    MovedOn movedOn_;
    QTimer timer_;
    int elapsedMs_ = 0;
    int activations_ = 0;
    bool begun_ = false;
    quint32 activeAtStart_ = 0;
    bool wasInFront_ = false;
};
