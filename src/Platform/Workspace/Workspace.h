#pragma once

#include "Platform/Workspace/RunningApplication.h"
#include "Platform/Workspace/WindowProgram.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The desktop around the application: which application is in front, which
// application a window belongs to, bringing an application to the front,
// opening addresses and showing files in the file manager.
//
// frontmostApplication(), applicationForWindow() and programOfWindow() may
// be called from any thread; activate(), openUrl() and revealFile() from the main thread.
class Workspace {
public:
    virtual ~Workspace();

    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The application whose window has the keyboard focus: where typed (and
    // synthetic) keys go. It can differ from the frontmost one while a window
    // that bypasses the window manager (the panel) holds the focus, or while
    // an activation is still under way. The frontmost one where the platform
    // does not tell them apart.
    virtual std::optional<RunningApplication> keyboardFocusApplication();
    // The frontmost application when it is not this one; while this one is in
    // front (its panel shown), the application that was frontmost last before
    // it. None when nothing is in front, or when this one is and no other was
    // seen in front before.
    virtual std::optional<RunningApplication> frontmostApplicationOtherThanOurs();
    virtual std::optional<RunningApplication> applicationForWindow(quint32 window) = 0;
    // The program whose client made the window, even when the window names
    // no application; none when nothing is known of it.
    virtual std::optional<WindowProgram> programOfWindow(quint32 window) = 0;
    // Whether the keyboard may go back now to `previous`, the window that had
    // it before this program's panel took it: only while the keyboard is
    // still with this program's panel and the like (windows the window
    // manager does not manage; `own` is one of this program's windows), with
    // `previous` itself or with nobody, and no window other than `previous`
    // has become the active one. False once another window took it meanwhile.
    virtual bool mayHandKeyboardBack(quint32 previous, quint32 own);
    // Asks for the application's window to become active; false when the
    // request could not be made.
    virtual bool activate(const RunningApplication& application) = 0;
    // The managed windows (top-level ones where no window manager runs)
    // whose client is the process, in the order they were mapped: the
    // newest last. None where windows cannot be told.
    virtual QList<quint32> windowsOfProcess(qint64 pid);
    // The managed windows of every process, counted as windowsOfProcess()
    // counts them, in the order they were mapped. None where windows cannot
    // be told.
    virtual QList<quint32> managedWindows();
    // Whether the window draws the desktop itself, under all others
    // (_NET_WM_WINDOW_TYPE_DESKTOP).
    virtual bool isDesktopWindow(quint32 window);
    // The window that is active now (the one with the input focus where no
    // window manager runs); 0 when none.
    virtual quint32 activeWindow();
    // Asks for the window to become active and come to the front, on behalf
    // of the user's action at X server time `userTime` (0 when unknown);
    // false when the request could not be made.
    virtual bool activateWindow(quint32 window, quint32 userTime);
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool revealFile(const QString& path) = 0;

    // The process-wide workspace: the X11 one on an X server, else an
    // in-memory one. setShared() replaces it (tests); nullptr restores the default.
    static Workspace& shared();
    static void setShared(Workspace* workspace);

    // Whether the application is this process.
    static bool isOurs(const RunningApplication& application);
};
