#include "Views/Shell/MainWindowClickOutsideMonitor.h"

#include "Platform/ClickOutside/GlobalMouseDownMonitor.h"
#include "Platform/DesktopBackend.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Views/Shell/MainWindowManager.h"
#include "Base/Logging.h"
#include "Views/Panel/NonactivatingPanel.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

PELU_LOGGING_CATEGORY(lcClickOutside, "service.click-outside-monitor")

MainWindowClickOutsideMonitor::MainWindowClickOutsideMonitor(QObject* parent)
    : MainWindowClickOutsideMonitor(DesktopBackend::makeGlobalMouseDownMonitor(), parent) {}

MainWindowClickOutsideMonitor::MainWindowClickOutsideMonitor(std::unique_ptr<GlobalMouseDownMonitor> global,
                                                             QObject* parent)
    : QObject(parent),
      pointerPosition([] { return QCursor::pos(); }),
      isOnOwnTrayItem([](const QPoint& point) { return TrayItemGeometry::isOnOwnItem(point); }),
      global_(std::move(global)) {
    connect(global_.get(), &GlobalMouseDownMonitor::mouseDown, this,
            [this](Qt::MouseButton, quint64 timestamp) { handleOutsideClick(timestamp); });
}

MainWindowClickOutsideMonitor::~MainWindowClickOutsideMonitor() {
    if (localInstalled_ && qApp) {
        qApp->removeEventFilter(this);
    }
}

bool MainWindowClickOutsideMonitor::isGlobalMonitorInstalled() const { return global_->isInstalled(); }

void MainWindowClickOutsideMonitor::start() {
    started_ = true;
    followPanel();
    if (isPanelVisible()) {
        installGlobal();
    }
    if (!localInstalled_) {
        qApp->installEventFilter(this);
        localInstalled_ = true;
        qCInfo(lcClickOutside) << "🖱️ Installed local click monitor";
    }
}

void MainWindowClickOutsideMonitor::stop() {
    started_ = false;
    if (global_->isInstalled()) {
        global_->remove();
        qCInfo(lcClickOutside) << "🧹 Removed global click monitor";
    }
    if (localInstalled_) {
        qApp->removeEventFilter(this);
        localInstalled_ = false;
        qCInfo(lcClickOutside) << "🧹 Removed local click monitor";
    }
}

void MainWindowClickOutsideMonitor::installGlobal() {
    if (global_->isInstalled()) {
        return;
    }
    if (global_->install()) {
        qCInfo(lcClickOutside) << "🖱️ Installed global click monitor";
    } else {
        qCWarning(lcClickOutside) << "⚠️ Failed to install global click monitor";
    }
}

bool MainWindowClickOutsideMonitor::isPanelVisible() const {
    const MainWindowManager* manager = mainWindowManager;
    const NonactivatingPanel* panel = manager ? manager->window() : nullptr;
    return panel && panel->isVisible();
}

// Presses elsewhere on the desktop matter only while the panel is on screen;
// while it is hidden the X server sends us none, so they cost no wake-up.
void MainWindowClickOutsideMonitor::followPanel() {
    MainWindowManager* manager = mainWindowManager;
    if (!manager || followedManager_ == manager) {
        return;
    }
    if (followedManager_) {
        disconnect(followedManager_, nullptr, this, nullptr);
    }
    followedManager_ = manager;
    connect(manager, &MainWindowManager::panelShown, this, [this] {
        if (started_) {
            installGlobal();
        }
    });
    connect(manager, &MainWindowManager::panelOrderedOut, this, [this] {
        if (started_ && global_->isInstalled()) {
            global_->remove();
            qCDebug(lcClickOutside) << "💤 Global click monitor paused while the panel is hidden";
        }
    });
}

bool MainWindowClickOutsideMonitor::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    if (event->type() == QEvent::MouseButtonPress) {
        // A press travels up through the parents of its target; its time stamp
        // makes it count once. It goes on unchanged.
        handleOutsideClick(static_cast<QMouseEvent*>(event)->timestamp());
    }
    return false;
}

void MainWindowClickOutsideMonitor::handleOutsideClick(quint64 timestamp) {
    // The X server reports a press of our own windows to both monitors, and a
    // local press is seen once per parent it travels through.
    if (timestamp != 0 && timestamp == lastHandledTimestamp_) {
        return;
    }
    lastHandledTimestamp_ = timestamp;
    MainWindowManager* manager = mainWindowManager;
    NonactivatingPanel* panel = manager ? manager->window() : nullptr;
    if (!panel || !panel->isVisible()) {
        return;
    }
    const QPoint location = pointerPosition();
    if (panel->frameGeometry().contains(location)) {
        return;
    }
    if (isMouseInPopoverWindow(location)) {
        return;
    }
    // The tray item's own click decides: it shows the panel or opens the
    // menu, and a hide started here would take the panel away under it.
    if (isOnOwnTrayItem && isOnOwnTrayItem(location)) {
        return;
    }
    manager->hide(true, true);
}

bool MainWindowClickOutsideMonitor::isMouseInPopoverWindow(const QPoint& screenPoint) const {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() &&
            QString::fromLatin1(window->metaObject()->className()).contains(QLatin1String("Popover")) &&
            window->frameGeometry().contains(screenPoint)) {
            return true;
        }
    }
    return false;
}
