#include "Views/Detail/FileManagerForeground.h"

#include "Platform/Workspace/Workspace.h"
#include "Base/Logging.h"

#include <QCoreApplication>

namespace {

PELU_LOGGING_CATEGORY(lcFileManagerForeground, "clip-record-detail-workspace")

}  // namespace

void FileManagerForeground::start(qint64 pid, MovedOn movedOn) {
    // This program shows no files of its own.
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) {
        return;
    }
    new FileManagerForeground(pid, std::move(movedOn));
}

FileManagerForeground::FileManagerForeground(qint64 pid, MovedOn movedOn)
    : QObject(QCoreApplication::instance()), pid_(pid), movedOn_(std::move(movedOn)) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &FileManagerForeground::step);
    // First once what runs now (the panel's hide) is done.
    QTimer::singleShot(0, this, &FileManagerForeground::step);
}

void FileManagerForeground::step() {
    if (movedOn_ && movedOn_()) {
        finish();
        return;
    }
    Workspace& workspace = Workspace::shared();
    const QList<quint32> windows = workspace.windowsOfProcess(pid_);
    const quint32 active = workspace.activeWindow();
    if (!begun_) {
        begun_ = true;
        activeAtStart_ = active;
        timer_.start();
    }
    if (windows.contains(active)) {
        wasInFront_ = true;
    } else if (active != 0 && (wasInFront_ || active != activeAtStart_)) {
        // The user went on to another window.
        finish();
        return;
    }
    if (windows.isEmpty()) {
        elapsedMs_ += intervalMs;
        if (elapsedMs_ > lookingMs) {
            qCWarning(lcFileManagerForeground).noquote()
                << "⚠️ Finder 激活失败: " + QStringLiteral("文件管理器 (pid %1) 没有窗口").arg(pid_);
            finish();
        }
        return;
    }
    if (!workspace.activateWindow(windows.last(), 0)) {
        qCWarning(lcFileManagerForeground).noquote() << "⚠️ Finder 激活失败: " + QStringLiteral("无法发出激活请求");
        finish();
        return;
    }
    if (++activations_ == 2) {
        finish();
    }
}

void FileManagerForeground::finish() {
    timer_.stop();
    deleteLater();
}
