/*
 * Tracks whether the application has an ordinary window open. Between start() and stop() an
 * application-wide event filter watches top-level widgets, and each relevant event goes through
 * refreshSoon(), which folds a burst into one delayed refresh(). That scans the top-level widgets
 * and logs only when the answer changes.
 */
#include "Views/Shell/TaskbarVisibilityService.h"

#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Base/Logging.h"
#include "Views/Panel/NonactivatingPanel.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

PELU_LOGGING_CATEGORY(lcTaskbar, "service.dock-icon")

TaskbarVisibilityService::TaskbarVisibilityService(QObject* parent) : QObject(parent) {}

TaskbarVisibilityService::~TaskbarVisibilityService() { stop(); }

void TaskbarVisibilityService::start() {
    if (isStarted_) {
        return;
    }
    isStarted_ = true;
    // Window activation, minimising and closing of any of our windows.
    qApp->installEventFilter(this);
    // Takes in windows that were already open before the filter was installed.
    refreshSoon();
    qCInfo(lcTaskbar) << "🧭 Dock 图标可见性监听已启动";
}

void TaskbarVisibilityService::stop() {
    if (!isStarted_) {
        return;
    }
    // Cancels the pending refresh, so the state does not change after stopping; regular_ keeps its
    // last value.
    if (refreshTask_) {
        refreshTask_->stop();
        refreshTask_->deleteLater();
        refreshTask_ = nullptr;
    }
    // The application object may already be gone when the destructor calls this.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    isStarted_ = false;
    qCInfo(lcTaskbar) << "🧹 Dock 图标可见性监听已停止";
}

bool TaskbarVisibilityService::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::Close:
    case QEvent::Hide:
    case QEvent::Show:
        // Child widgets get show and hide events too, and those say nothing about open windows.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            refreshSoon();
        }
        break;
    default:
        break;
    }
    // Only observes: returning false lets the event reach its receiver.
    return false;
}

void TaskbarVisibilityService::refreshSoon() {
    if (refreshTask_) {
        refreshTask_->stop();
        refreshTask_->deleteLater();
    }
    // After this turn of the event loop, so the window list reflects the change.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        // A newer call may have put its own timer here, and that one must stay pending.
        if (refreshTask_ == timer) {
            refreshTask_ = nullptr;
        }
        refresh();
    });
    refreshTask_ = timer;
    timer->start(0);
}

bool TaskbarVisibilityService::hasOpenNonFloatingWindow() const {
    QWidget* panel = nullptr;
    if (Services* services = Services::shared(); services && services->mainWindowManager) {
        panel = services->mainWindowManager->window();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isWindow()) {
            continue;
        }
        // A minimised window still counts as open.
        if (!window->isVisible() && !window->isMinimized()) {
            continue;
        }
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::Tool || type == Qt::ToolTip || type == Qt::SplashScreen ||
            (window->windowFlags() & (Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint))) {
            continue;  // menus, popovers, floating panels and the tray item's own window
        }
        // Skips the main panel by identity, whatever its window flags are.
        if (window == panel) {
            continue;
        }
        // Matches case-sensitive parts of the class name: "StatusBarHost" would be skipped,
        // "Submenu" would not. A class without its own meta-object reports its nearest base's
        // name.
        const QString className = QString::fromLatin1(window->metaObject()->className());
        if (className.contains(QLatin1String("StatusBar")) || className.contains(QLatin1String("Menu")) ||
            className.contains(QLatin1String("Popover"))) {
            continue;
        }
        return true;
    }
    return false;
}

void TaskbarVisibilityService::refresh() {
    const bool wanted = hasOpenNonFloatingWindow();
    // regular_ starts as false, so a first refresh that finds no ordinary window logs nothing.
    if (wanted == regular_) {
        return;
    }
    regular_ = wanted;
    qCInfo(lcTaskbar).noquote() << QStringLiteral("🧭 Dock 图标已") +
                                        (wanted ? QStringLiteral("显示") : QStringLiteral("隐藏"));
}
