/*
 * Holds the default answers of a workspace and gives out the instance the process shares. The
 * defaults for keyboard focus and the active window derive from frontmostApplication(), so
 * overriding that one changes them too, while the window lists come back empty.
 */
#include "Platform/Workspace/Workspace.h"

#include "Platform/DesktopBackend.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace {
std::atomic<Workspace*> replacementWorkspace{nullptr};
}

Workspace::~Workspace() = default;

std::optional<RunningApplication> Workspace::keyboardFocusApplication() {
    return frontmostApplication();
}

std::optional<RunningApplication> Workspace::frontmostApplicationOtherThanOurs() {
    std::optional<RunningApplication> front = frontmostApplication();
    if (front && isOurs(*front)) {
        return std::nullopt;
    }
    return front;
}

bool Workspace::mayHandKeyboardBack(quint32 previous, quint32 own) {
    Q_UNUSED(own);
    // Without windows to ask about, the frontmost application tells.
    const std::optional<RunningApplication> front = frontmostApplication();
    if (!front || isOurs(*front)) {
        return true;
    }
    const std::optional<RunningApplication> before = applicationForWindow(previous);
    // Both pid and identifier must match, so an unknown previous window gives false when another
    // application is in front.
    return before && before->pid == front->pid && before->identifier == front->identifier;
}

QList<quint32> Workspace::windowsOfProcess(qint64 pid) {
    Q_UNUSED(pid);
    return {};
}

QList<quint32> Workspace::managedWindows() {
    return {};
}

bool Workspace::isDesktopWindow(quint32 window) {
    Q_UNUSED(window);
    return false;
}

quint32 Workspace::activeWindow() {
    const std::optional<RunningApplication> front = frontmostApplication();
    return front ? front->window : 0;
}

bool Workspace::activateWindow(quint32 window, quint32 userTime) {
    Q_UNUSED(window);
    Q_UNUSED(userTime);
    return false;
}

bool Workspace::isOurs(const RunningApplication& application) {
    // A pid of 0 means unknown and does not count as ours.
    return application.pid != 0 && application.pid == QCoreApplication::applicationPid();
}

Workspace& Workspace::shared() {
    // Checked on every call, so a replacement takes effect even after the standard workspace was
    // made.
    if (Workspace* set = replacementWorkspace.load()) {
        return *set;
    }
    static Workspace* standard = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { standard = DesktopBackend::makeWorkspace(); });
    return *standard;
}

void Workspace::setShared(Workspace* workspace) {
    // Only the pointer is stored: the caller keeps ownership and must keep the object alive while
    // it is set. Null brings the standard workspace back.
    replacementWorkspace.store(workspace);
}
