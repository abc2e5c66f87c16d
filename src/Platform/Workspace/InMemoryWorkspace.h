#pragma once

#include "Platform/Workspace/Workspace.h"

#include <QHash>
#include <QList>
#include <QMutex>

// A workspace held in memory, for tests and for platforms without X11.
// Activating an application makes it the frontmost one; the last frontmost
// one that is not this process is remembered. Windows added with
// addWindow() belong to a process, may draw the desktop, and become the
// active window when activated.
class InMemoryWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> frontmostApplicationOtherThanOurs() override;
    std::optional<RunningApplication> applicationForWindow(quint32 window) override;
    std::optional<WindowProgram> programOfWindow(quint32 window) override;
    bool activate(const RunningApplication& application) override;
    bool openUrl(const QUrl& url) override;
    bool revealFile(const QString& path) override;
    QList<quint32> windowsOfProcess(qint64 pid) override;
    QList<quint32> managedWindows() override;
    bool isDesktopWindow(quint32 window) override;
    quint32 activeWindow() override;
    bool activateWindow(quint32 window, quint32 userTime) override;

    void setFrontmostApplication(std::optional<RunningApplication> application);
    // Registers the application behind a window (its `window` field).
    void addApplication(const RunningApplication& application);
    // Registers the program behind a window; without one, a registered
    // application's window tells its window class and process id.
    void addWindowProgram(quint32 window, const WindowProgram& program);

    // Whether openUrl() finds an application for the addresses (true at first);
    // refused addresses are not recorded as opened.
    void setOpensUrls(bool opens);

    // Maps a window of the process, the newest of all.
    void addWindow(quint32 window, qint64 pid, bool desktop = false);
    void setActiveWindow(quint32 window);
    // The windows activateWindow() was asked for, in order.
    QList<quint32> windowActivations() const;

    QList<RunningApplication> activations() const;
    QList<QUrl> openedUrls() const;
    QList<QString> revealedFiles() const;

private:
    mutable QMutex mutex_;
    void setFrontmostLocked(std::optional<RunningApplication> application);

    std::optional<RunningApplication> frontmost_;
    std::optional<RunningApplication> lastOtherFrontmost_;
    QHash<quint32, RunningApplication> byWindow_;
    QHash<quint32, WindowProgram> programByWindow_;
    QList<RunningApplication> activations_;
    QList<QUrl> openedUrls_;
    bool opensUrls_ = true;
    QList<QString> revealedFiles_;
    struct Window {
        quint32 id = 0;
        qint64 pid = 0;
        bool desktop = false;
    };
    QList<Window> windows_;
    quint32 activeWindow_ = 0;
    QList<quint32> windowActivations_;
};
