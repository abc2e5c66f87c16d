#pragma once

#include "Platform/Workspace/Workspace.h"

#include <QHash>
#include <QList>
#include <QMutex>

// A workspace held in memory, for tests and for platforms without X11.
// Activating an application makes it the frontmost one; the last frontmost
// one that is not this process is remembered.
class InMemoryWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> frontmostApplicationOtherThanOurs() override;
    std::optional<RunningApplication> applicationForWindow(quint32 window) override;
    std::optional<WindowProgram> programOfWindow(quint32 window) override;
    bool activate(const RunningApplication& application) override;
    bool openUrl(const QUrl& url) override;
    bool revealFile(const QString& path) override;

    void setFrontmostApplication(std::optional<RunningApplication> application);
    // Registers the application behind a window (its `window` field).
    void addApplication(const RunningApplication& application);
    // Registers the program behind a window; without one, a registered
    // application's window tells its window class and process id.
    void addWindowProgram(quint32 window, const WindowProgram& program);

    // Whether openUrl() finds an application for the addresses (true at first);
    // refused addresses are not recorded as opened.
    void setOpensUrls(bool opens);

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
};
