#pragma once

#include "Platform/Workspace/Workspace.h"
#include "Platform/Workspace/XcbConnection.h"

// The workspace on an X server: the active window from _NET_ACTIVE_WINDOW
// (the input-focus window without a window manager), the application behind
// a window from _NET_WM_PID and WM_CLASS, named through its .desktop file.
class X11Workspace : public Workspace {
public:
    X11Workspace();

    std::optional<RunningApplication> frontmostApplication() override;
    // The application of the X input-focus window.
    std::optional<RunningApplication> keyboardFocusApplication() override;
    std::optional<RunningApplication> applicationForWindow(quint32 window) override;
    bool activate(const RunningApplication& application) override;
    bool openUrl(const QUrl& url) override;
    bool revealFile(const QString& path) override;

    // Whether a window manager that follows the EWMH runs.
    bool hasWindowManager();

private:
    std::optional<RunningApplication> describe(xcb_window_t window);
    std::optional<RunningApplication> applicationForWindowLocked(xcb_window_t window);
    QList<xcb_window_t> clientWindows();

    XcbConnection x_;
};
