#include "Views/Detail/FileManagerForeground.h"

#include "Platform/Workspace/Workspace.h"
#include "Base/Logging.h"

#include <QCoreApplication>

namespace {

PELU_LOGGING_CATEGORY(lcFileManagerForeground, "clip-record-detail-workspace")

}  // namespace

FileManagerForeground::Before FileManagerForeground::takeBefore() {
    Workspace& workspace = Workspace::shared();
    return {workspace.managedWindows(), workspace.activeWindow()};
}

void FileManagerForeground::start(qint64 pid, const Before& before, MovedOn movedOn) {
    // This program shows no files of its own.
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) {
        return;
    }
    new FileManagerForeground(pid, before, std::move(movedOn));
}

FileManagerForeground::FileManagerForeground(qint64 pid, const Before& before, MovedOn movedOn)
    : QObject(QCoreApplication::instance()),
      pid_(pid),
      windowsBefore_(before.windows.cbegin(), before.windows.cend()),
      activeBefore_(before.active),
      movedOn_(std::move(movedOn)) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &FileManagerForeground::step);
    // First once what runs now (the panel's hide) is done.
    QTimer::singleShot(0, this, &FileManagerForeground::step);
}

QList<quint32> FileManagerForeground::newWindows() {
    Workspace& workspace = Workspace::shared();
    QList<quint32> windows;
    for (const quint32 window : workspace.windowsOfProcess(pid_)) {
        if (!windowsBefore_.contains(window) && !workspace.isDesktopWindow(window)) {
            windows.append(window);
        }
    }
    return windows;
}

void FileManagerForeground::step() {
    if (movedOn_ && movedOn_()) {
        finish();
        return;
    }
    // The active window first: a new one that became active since is
    // among the windows read after.
    Workspace& workspace = Workspace::shared();
    const quint32 active = workspace.activeWindow();
    const QList<quint32> windows = newWindows();
    if (!begun_) {
        begun_ = true;
        activeAtStart_ = active;
        timer_.start();
    }
    if (requested_ != 0 && active == requested_) {
        finish();
        return;
    }
    if (active != 0 && active != activeAtStart_ && active != activeBefore_ && !windows.contains(active)) {
        // The user went on to another window.
        qCInfo(lcFileManagerForeground).noquote()
            << QStringLiteral("🔕 用户已切换到其他窗口 (0x%1)，不再前置文件管理器").arg(active, 0, 16);
        finish();
        return;
    }
    elapsedMs_ += intervalMs;
    if (windows.isEmpty()) {
        if (elapsedMs_ > lookingMs) {
            qCWarning(lcFileManagerForeground).noquote()
                << "⚠️ Finder 激活失败: " + QStringLiteral("文件管理器 (pid %1) 没有打开新窗口").arg(pid_);
            finish();
        }
        return;
    }
    if (requested_ != 0 && elapsedMs_ > lookingMs) {
        qCWarning(lcFileManagerForeground).noquote()
            << "⚠️ Finder 激活失败: " + QStringLiteral("窗口管理器未激活文件管理器的新窗口");
        finish();
        return;
    }
    // Asked once; asked again only when the window manager passed over the
    // request (xfwm4 may, for a window it has only just mapped).
    if (!windows.contains(requested_)) {
        requested_ = windows.last();
    }
    if (!workspace.activateWindow(requested_, 0)) {
        qCWarning(lcFileManagerForeground).noquote() << "⚠️ Finder 激活失败: " + QStringLiteral("无法发出激活请求");
        finish();
    }
}

void FileManagerForeground::finish() {
    timer_.stop();
    deleteLater();
}
