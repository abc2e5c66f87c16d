#pragma once

#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Platform/Workspace/XcbEventThread.h"

#include <QMutex>

// The workspace on an X server: the active window from _NET_ACTIVE_WINDOW
// (the input-focus window without a window manager), the application behind
// a window from _NET_WM_PID and WM_CLASS, named through its .desktop file.
//
// A thread of its own follows _NET_ACTIVE_WINDOW on a private connection and
// remembers the last application other than this one that was active, so it
// is known while our panel is in front.
class X11Workspace : public Workspace {
public:
    X11Workspace();
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> frontmostApplicationOtherThanOurs() override;
    // The application of the X input-focus window.
    std::optional<RunningApplication> keyboardFocusApplication() override;
    std::optional<RunningApplication> applicationForWindow(quint32 window) override;
    // The window's WM_CLASS, and the process of its client as the server
    // knows it (the X-Resource extension; the window's _NET_WM_PID where the
    // server cannot tell).
    std::optional<WindowProgram> programOfWindow(quint32 window) override;
    // Reads the input focus and _NET_ACTIVE_WINDOW as they stand now. The
    // window manager's own windows count as nobody's.
    bool mayHandKeyboardBack(quint32 previous, quint32 own) override;
    bool activate(const RunningApplication& application) override;
    // A window is the process's when the server names the process as its
    // client's (X-Resource), or else when its _NET_WM_PID does.
    QList<quint32> windowsOfProcess(qint64 pid) override;
    QList<quint32> managedWindows() override;
    bool isDesktopWindow(quint32 window) override;
    quint32 activeWindow() override;
    // A request from a pager, which the window managers obey, as the user
    // asked for the window: one from an application, even with the time of
    // the user's click, is refused by xfwm4 and marco once the window the
    // user was in has had the keyboard again. Without a window manager the
    // window is raised and given the input focus.
    bool activateWindow(quint32 window, quint32 userTime) override;
    bool openUrl(const QUrl& url) override;
    bool revealFile(const QString& path) override;

    // Whether a window manager that follows the EWMH runs.
    bool hasWindowManager();

private:
    // The application the window names by its WM_CLASS, or else by the
    // program of its _NET_WM_PID; `hasClass` tells which of the two.
    std::optional<RunningApplication> describe(xcb_window_t window, bool* hasClass);
    std::optional<RunningApplication> applicationForWindowLocked(xcb_window_t window);
    bool isWindowManagerWindowLocked(xcb_window_t window);
    // Whether the window, or its top-most ancestor made by the same client,
    // bypasses the window manager (override-redirect).
    bool isUnmanagedLocked(xcb_window_t window);
    QList<xcb_window_t> clientWindows();
    // The client windows, only the mapped top-level ones without a window manager.
    QList<xcb_window_t> managedWindowsLocked(bool managed);
    xcb_window_t activeWindowLocked(bool managed);
    // The process id of the local client that made the window; 0 when the
    // server does not know it (a client on another machine, no X-Resource).
    qint64 clientProcessIdLocked(xcb_window_t window);
    // On the follower thread: notes the application of a new active window.
    void readActiveWindowEvents(xcb_atom_t active, bool initial);
    void noteFrontmost(const std::optional<RunningApplication>& application);

    XcbConnection x_;

    XcbConnection follower_;
    XcbEventThread followerThread_;
    QMutex lastOtherMutex_;
    std::optional<RunningApplication> lastOtherFrontmost_;
};
