/*
 * Answers workspace queries from values that the setters and add functions put in, and records
 * each request to activate, open or reveal so that it can be read back. Every public method takes
 * the one mutex and returns copies, so callers may be on different threads. The frontmost
 * application and the active window are separate state: activate() changes the first,
 * activateWindow() the second, and activeWindow() falls back to the first while no window is set.
 */
#include "Platform/Workspace/InMemoryWorkspace.h"

#include <utility>

std::optional<RunningApplication> InMemoryWorkspace::frontmostApplication() {
    QMutexLocker lock(&mutex_);
    return frontmost_;
}

std::optional<RunningApplication> InMemoryWorkspace::frontmostApplicationOtherThanOurs() {
    QMutexLocker lock(&mutex_);
    // With another application in front and then this process, the earlier one is returned, or
    // nothing if there was none. An empty frontmost_ stays empty and does not fall back to the
    // remembered one.
    if (frontmost_ && isOurs(*frontmost_)) {
        return lastOtherFrontmost_;
    }
    return frontmost_;
}

// The caller must hold mutex_. It is not recursive, so locking it again here would deadlock
// activate() and setFrontmostApplication().
void InMemoryWorkspace::setFrontmostLocked(std::optional<RunningApplication> application) {
    // Copied before the move below empties the argument. Our own application and an empty value
    // leave the remembered one as it was.
    if (application && !isOurs(*application)) {
        lastOtherFrontmost_ = application;
    }
    frontmost_ = std::move(application);
}

std::optional<RunningApplication> InMemoryWorkspace::applicationForWindow(quint32 window) {
    QMutexLocker lock(&mutex_);
    const auto it = byWindow_.constFind(window);
    if (it == byWindow_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<WindowProgram> InMemoryWorkspace::programOfWindow(quint32 window) {
    QMutexLocker lock(&mutex_);
    // An explicitly added program wins over the registered application, whose entry can fill in
    // only the class and the pid.
    if (const auto it = programByWindow_.constFind(window); it != programByWindow_.constEnd()) {
        return *it;
    }
    if (const auto it = byWindow_.constFind(window); it != byWindow_.constEnd()) {
        WindowProgram program;
        program.windowClass = it->windowClass;
        program.pid = it->pid;
        return program;
    }
    return std::nullopt;
}

void InMemoryWorkspace::addWindowProgram(quint32 window, const WindowProgram& program) {
    QMutexLocker lock(&mutex_);
    programByWindow_.insert(window, program);
}

bool InMemoryWorkspace::activate(const RunningApplication& application) {
    QMutexLocker lock(&mutex_);
    activations_.append(application);
    setFrontmostLocked(application);
    return true;
}

bool InMemoryWorkspace::openUrl(const QUrl& url) {
    QMutexLocker lock(&mutex_);
    if (!opensUrls_) {
        return false;
    }
    openedUrls_.append(url);
    return true;
}

void InMemoryWorkspace::setOpensUrls(bool opens) {
    QMutexLocker lock(&mutex_);
    opensUrls_ = opens;
}

bool InMemoryWorkspace::revealFile(const QString& path) {
    QMutexLocker lock(&mutex_);
    revealedFiles_.append(path);
    return true;
}

void InMemoryWorkspace::setFrontmostApplication(std::optional<RunningApplication> application) {
    QMutexLocker lock(&mutex_);
    setFrontmostLocked(std::move(application));
}

void InMemoryWorkspace::addApplication(const RunningApplication& application) {
    QMutexLocker lock(&mutex_);
    // A second application with the same window replaces the first.
    byWindow_.insert(application.window, application);
}

QList<RunningApplication> InMemoryWorkspace::activations() const {
    QMutexLocker lock(&mutex_);
    return activations_;
}

QList<QUrl> InMemoryWorkspace::openedUrls() const {
    QMutexLocker lock(&mutex_);
    return openedUrls_;
}

QList<QString> InMemoryWorkspace::revealedFiles() const {
    QMutexLocker lock(&mutex_);
    return revealedFiles_;
}

void InMemoryWorkspace::addWindow(quint32 window, qint64 pid, bool desktop) {
    QMutexLocker lock(&mutex_);
    // Appended without a check for duplicates, so the list runs from the oldest window to the
    // newest. The window queries return that order, and isDesktopWindow() goes by the first entry
    // with the id.
    windows_.append({window, pid, desktop});
}

QList<quint32> InMemoryWorkspace::windowsOfProcess(qint64 pid) {
    QMutexLocker lock(&mutex_);
    QList<quint32> windows;
    for (const Window& window : std::as_const(windows_)) {
        if (window.pid == pid) {
            windows.append(window.id);
        }
    }
    return windows;
}

QList<quint32> InMemoryWorkspace::managedWindows() {
    QMutexLocker lock(&mutex_);
    QList<quint32> windows;
    for (const Window& window : std::as_const(windows_)) {
        windows.append(window.id);
    }
    return windows;
}

bool InMemoryWorkspace::isDesktopWindow(quint32 window) {
    QMutexLocker lock(&mutex_);
    for (const Window& known : std::as_const(windows_)) {
        if (known.id == window) {
            return known.desktop;
        }
    }
    return false;
}

quint32 InMemoryWorkspace::activeWindow() {
    {
        // The lock has to end with this block: the base version calls frontmostApplication(),
        // which takes the same mutex and would deadlock if it were still held.
        QMutexLocker lock(&mutex_);
        if (activeWindow_ != 0) {
            return activeWindow_;
        }
    }
    return Workspace::activeWindow();
}

void InMemoryWorkspace::setActiveWindow(quint32 window) {
    QMutexLocker lock(&mutex_);
    activeWindow_ = window;
}

bool InMemoryWorkspace::activateWindow(quint32 window, quint32 userTime) {
    Q_UNUSED(userTime);
    QMutexLocker lock(&mutex_);
    windowActivations_.append(window);
    // The window need not have been added with addWindow(), and frontmost_ is left alone.
    // Activating window 0 is recorded too, but makes activeWindow() use its fallback again.
    activeWindow_ = window;
    return true;
}

QList<quint32> InMemoryWorkspace::windowActivations() const {
    QMutexLocker lock(&mutex_);
    return windowActivations_;
}
