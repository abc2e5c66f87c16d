#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

// Brings the file manager's window that shows the files to the front after
// the file manager was asked to show them: window managers that prevent
// focus stealing leave a new window behind the one the user was in, or hand
// the keyboard back to that one when the panel hides.
//
// That window is one of the file manager's process that was not there when
// the user clicked, and not one that draws the desktop: the file manager's
// other windows stay where they are. It is activated as soon as it is there,
// on behalf of the user's click, and asked for again only while the window
// manager has not made it the active one; it is looked for every quarter of
// a second for a few seconds. The request carries no time of its own: the
// keyboard may have been handed back to the earlier window after the click,
// and a window manager that weighs times (marco) refuses a request older
// than that.
//
// It stands back as soon as the user has moved on: the panel is shown again,
// or a window becomes active that is neither the new one nor one that was
// active at the click or when it began (the keyboard handed back to the
// user's window as the panel hides is no move of the user's). Main thread
// only; a child of the application, it deletes itself when done.
class FileManagerForeground : public QObject {
    Q_OBJECT
public:
    // Whether the user has moved on in a way the desktop does not tell (the
    // panel shown again); none to ask nothing.
    using MovedOn = std::function<bool()>;

    // The desktop as the user clicked: its windows and the active one.
    struct Before {
        QList<quint32> windows;
        quint32 active = 0;
    };
    // Taken before the file manager is asked to show anything: the window
    // that shows the files cannot be among these.
    static Before takeBefore();

    // Starts for the process `pid` (nothing when 0 or this one). None of the
    // windows in `before` is brought forward.
    static void start(qint64 pid, const Before& before, MovedOn movedOn);

    static constexpr int intervalMs = 250;
    static constexpr int lookingMs = 5000;

private:
    FileManagerForeground(qint64 pid, const Before& before, MovedOn movedOn);
    void step();
    void finish();
    // The process's windows that came after the click and do not draw the desktop.
    QList<quint32> newWindows();

    qint64 pid_;
    QSet<quint32> windowsBefore_;
    quint32 activeBefore_ = 0;
    MovedOn movedOn_;
    QTimer timer_;
    int elapsedMs_ = 0;
    bool begun_ = false;
    quint32 activeAtStart_ = 0;
    quint32 requested_ = 0;  // the window asked for
};
