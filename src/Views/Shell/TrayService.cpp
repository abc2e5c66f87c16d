#include "Views/Shell/TrayService.h"

#include "Platform/DesktopBackend.h"
#include "Platform/Windows/DisplayServer.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/Tray/DesktopNotifications.h"
#include "Platform/Tray/StatusNotifierHost.h"
#include "Platform/Tray/TrayItemGeometry.h"
#include "Platform/Tray/TrayPanel.h"
#include "Platform/Workspace/Workspace.h"
#include "Services/ColorSamplerService.h"
#include "Services/LinkOpener.h"
#include "Views/Shell/ExportedTrayMenu.h"
#include "Views/Shell/MainWindowManager.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Views/Shell/Services.h"
#include "Services/App/SoftwareUpdateService.h"
#include "Services/App/TrayNotices.h"
#include "Views/Shell/WindowPresenter.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Assets.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Views/Panel/CompositedWindow.h"
#include "Views/Components/LaunchPopoverView.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QUrl>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

PELU_LOGGING_CATEGORY(lcTray, "service.menu-bar")

namespace {
const QString kProductName = QStringLiteral("Pelu");
// How often a notification waits for the tray host to embed the item, one
// launch-hint retry interval apart.
constexpr int kNotificationRetries = 20;
constexpr int kNotificationLifetimeMs = 15000;
constexpr int kNoticeLifetimeMs = 10000;

QString withProductName(const QString& key) {
    return L10n::shared().text(key, kProductName);
}
}  // namespace

TrayService::TrayService(QObject* parent) : QObject(parent) {
    setTrayPanel(DesktopBackend::makeTrayPanel());
    openWindow = [](const QString&) {};
    trayItemGeometry = [this]() -> QRect { return trayItem_ ? TrayItemGeometry::of(trayItem_) : QRect(); };
    trayItemPlaceKnowable = [this] { return TrayItemGeometry::isKnowable(trayItem_); };
    statusNotifierHostPresent = [] { return StatusNotifierHost::isPresent(); };
    showNotification = [this](const QString& title, const QString& message, int lifetimeMs) {
        showMessage(title, message, QSystemTrayIcon::Information, lifetimeMs);
    };
    connect(&ShortcutRegistry::shared(), &ShortcutRegistry::shortcutUnavailable, this,
            [this] { notifyUnavailableShortcutsWhenReady(kNotificationRetries); });
    // Notices that come while no tray item is up wait for it (install()).
    connect(&TrayNotices::shared(), &TrayNotices::notice, this, [this](const QString& title, const QString& message) {
        if (trayItem_) {
            TrayNotices::shared().takeUnshown();
            showMessage(title, message, QSystemTrayIcon::Warning, kNoticeLifetimeMs);
        }
    });
}

TrayService::~TrayService() {
    if (startupPopoverWindow_) {
        startupPopoverWindow_->close();
        delete startupPopoverWindow_;
    }
    if (launchPopoverCloseTimer_) {
        launchPopoverCloseTimer_->stop();
    }
    delete trayItem_;
    delete exportedMenu_;  // after the item, which refers to its menu
    if (resumeTimer_) {
        resumeTimer_->stop();
    }
    defaultsObserver_.remove();
}

void TrayService::setup() {
    const auto apply = [this](bool show) {
        if (show) {
            install();
        } else {
            uninstall();
        }
    };
    defaultsObserver_ = SettingsStore::shared().observe<bool>(SettingsKeys::showInMenuBar, this, apply);
    apply(SettingsStore::shared().value(SettingsKeys::showInMenuBar));
}

QIcon TrayService::makeTrayImage(const TrayGlyphInk& ink) {
    const QString asset = PeluAsset::Assets::menuBarIcon.resourcePath();
    if (!asset.isEmpty()) {
        QIcon icon = ink.templateIcon(asset);
        if (!icon.isNull()) {
            return icon;
        }
    }
    return ink.templateIcon(QStringLiteral(":/shell/list.clipboard.svg"));
}

TrayGlyphInk TrayService::glyphInk() const {
    return TrayGlyphInk::forPanel(trayPanel_ ? trayPanel_->look() : TrayPanelLook{},
                                  QApplication::palette().color(QPalette::WindowText));
}

void TrayService::setTrayPanel(std::unique_ptr<TrayPanel> panel) {
    trayPanel_ = std::move(panel);
    if (trayPanel_) {
        connect(trayPanel_.get(), &TrayPanel::lookChanged, this, &TrayService::panelLookChanged);
    }
    panelLookChanged();
}

void TrayService::panelLookChanged() {
    const TrayGlyphInk ink = glyphInk();
    if (!trayItem_ || ink == drawnInk_) {
        return;
    }
    QIcon icon = makeTrayImage(ink);
    if (icon.isNull()) {
        return;  // the initial drawn in install() stays
    }
    drawnInk_ = ink;
    trayItem_->setIcon(icon);
    qCInfo(lcTray).noquote() << QStringLiteral("🎨 菜单栏图标改用颜色 ") + ink.ink.name() +
                                       (ink.outline.isValid() ? QStringLiteral("，描边 ") + ink.outline.name()
                                                              : QString());
}

void TrayService::install() {
    if (trayItem_) {
        return;
    }
    if (!SettingsStore::shared().value(SettingsKeys::showInMenuBar)) {
        return;
    }
    // Asked before Qt makes the item, as Qt asks it then.
    onStatusNotifierHost_ = statusNotifierHostPresent();
    trayItem_ = new QSystemTrayIcon(this);
    drawnInk_ = glyphInk();
    QIcon icon = makeTrayImage(drawnInk_);
    if (icon.isNull()) {
        // A tray item needs an image: draw the product name's initial.
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(drawnInk_.ink);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, kProductName.left(1));
        painter.end();
        icon = QIcon(pixmap);
    }
    trayItem_->setIcon(icon);
    trayItem_->setToolTip(kProductName);
    connect(trayItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        trayItemClicked(reason, QGuiApplication::queryKeyboardModifiers());
    });
    if (onStatusNotifierHost_) {
        // Such a host opens the item's exported menu on a right click and
        // need not ask us to show one. In an embedding tray we show the
        // menu ourselves (showMenu()), so there the item exports none.
        exportedMenu_ = new ExportedTrayMenu([this] { return buildMenu(); }, this);
        connect(exportedMenu_, &ExportedTrayMenu::opened, this, &TrayService::exportedMenuOpened);
        trayItem_->setContextMenu(exportedMenu_->menu());
    }
    trayItem_->show();
    qCInfo(lcTray) << "📌 菜单栏图标已安装";
    // Give the tray host a moment to take the item in before it speaks.
    QTimer::singleShot(1000, this, [this] {
        const QList<QPair<QString, QString>> unshown = TrayNotices::shared().takeUnshown();
        if (trayItem_ && !unshown.isEmpty()) {
            showMessage(unshown.last().first, unshown.last().second, QSystemTrayIcon::Warning, kNoticeLifetimeMs);
        }
    });
    if (!hasShownLaunchPopover_) {
        showLaunchPopoverWhenReady(12);
    }
    if (!ShortcutRegistry::shared().unavailableShortcuts().isEmpty()) {
        notifyUnavailableShortcutsWhenReady(kNotificationRetries);
    }
}

void TrayService::notifyUnavailableShortcutsWhenReady(int retryCount) {
    const QList<KeyCombination> taken = ShortcutRegistry::shared().unavailableShortcuts();
    if (taken.isEmpty() || !trayItem_) {
        return;
    }
    if (trayItemGeometry().isEmpty() && retryCount > 0) {
        // The tray host has not embedded the item yet.
        QPointer<TrayService> self(this);
        QTimer::singleShot(launchPopoverRetryIntervalMs, this, [self, retryCount] {
            if (self) {
                self->notifyUnavailableShortcutsWhenReady(retryCount - 1);
            }
        });
        return;
    }
    QStringList names;
    for (const KeyCombination& combination : taken) {
        names.append(combination.toKeySequence().toString(QKeySequence::NativeText));
    }
    const QString shortcuts = names.join(QStringLiteral(", "));
    qCWarning(lcTray).noquote() << QStringLiteral("⚠️ 全局快捷键被其他程序占用，已通知用户: ") + shortcuts;
    showMessage(L10n::shared().text(QStringLiteral("menu_bar.shortcut_taken_title")),
                L10n::shared().text(QStringLiteral("menu_bar.shortcut_taken_message"), shortcuts),
                QSystemTrayIcon::Warning, kNotificationLifetimeMs);
}

void TrayService::uninstall() {
    if (startupPopoverWindow_) {
        startupPopoverWindow_->close();
        startupPopoverWindow_->deleteLater();
        startupPopoverWindow_ = nullptr;
    }
    if (launchPopoverCloseTimer_) {
        launchPopoverCloseTimer_->stop();
        launchPopoverCloseTimer_->deleteLater();
        launchPopoverCloseTimer_ = nullptr;
    }
    if (trayItem_) {
        trayItem_->hide();
        trayItem_->deleteLater();
        trayItem_ = nullptr;
    }
    if (exportedMenu_) {
        exportedMenu_->deleteLater();  // after the item
        exportedMenu_ = nullptr;
    }
    qCInfo(lcTray) << "📌 菜单栏图标已卸载";
}

void TrayService::trayItemClicked(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        showMenu();
        return;
    case QSystemTrayIcon::Trigger:
        if (modifiers & Qt::ControlModifier) {
            showMenu();
            return;
        }
        showMainWindow();
        return;
    default:
        showMainWindow();
        return;
    }
}

void TrayService::showMainWindow() {
    qCInfo(lcTray) << "🪟 点击菜单栏图标，显示主面板";
    // A shortcut another program held may be free by now.
    ShortcutRegistry::shared().retryUnavailableShortcuts();
    Services* services = Services::shared();
    // A tray host that draws the item itself hands the click to us after the
    // press already counted as a click outside the panel: a panel that is
    // sliding out because of it comes back.
    if (services && services->mainWindowManager &&
        (!services->mainWindowManager->isMainWindowVisible() || services->mainWindowManager->isSlidingOut())) {
        services->mainWindowManager->show(true);
    }
}

void TrayService::showMenu() {
    if (!trayItem_) {
        return;
    }
    qCInfo(lcTray) << "📜 右键打开菜单";
    if (openMenu_) {
        openMenu_->close();
    }
    QMenu* menu = buildMenu();
    openMenu_ = menu;
    // Built anew for every opening and dropped once it closes.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const QRect item = trayItemGeometry();
    menu->popup(item.isEmpty() ? QCursor::pos() : item.bottomLeft());
}

void TrayService::exportedMenuOpened() {
    qCInfo(lcTray) << "📜 右键打开菜单";
    // The host saw the right click's press before it told us, and that press
    // counted as a click outside the panel: a panel that is sliding out
    // because of it comes back, staying below the menu the host has put up.
    Services* services = Services::shared();
    if (services && services->mainWindowManager && services->mainWindowManager->isSlidingOut()) {
        services->mainWindowManager->show(true, false);
    }
}

void TrayService::showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon kind,
                              int lifetimeMs) {
    if (!trayItem_) {
        return;
    }
    if (!onStatusNotifierHost_) {
        trayItem_->showMessage(title, message, kind, lifetimeMs);
        return;
    }
    // Straight to the desktop's notification server: Qt sends a message of
    // a StatusNotifierItem through the item, which then asks its host to
    // draw the message's icon in place of ours for as long as it shows.
    QImage image;
    if (const std::optional<QImage> icon = PeluImages(QStringLiteral("AppIcon")).imageIfPresent();
        icon && kind == QSystemTrayIcon::Information) {
        image = icon->scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QString iconName =
        kind == QSystemTrayIcon::Information ? QStringLiteral("dialog-information") : QStringLiteral("dialog-warning");
    DesktopNotifications::show(kProductName, title, message, iconName, image, lifetimeMs);
}

QMenu* TrayService::buildMenu() {
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("StatusMenu"));
    const auto add = [this, menu](const QString& title, void (TrayService::*slot)()) {
        QAction* action = menu->addAction(title);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction* open = add(withProductName(QStringLiteral("menu.open_app")), &TrayService::openMainWindowFromMenu);
    QAction* pick = add(L10n::shared().text(QStringLiteral("menu.pick_color")), &TrayService::pickColorFromScreen);
    // The items only show the shortcut; the keys themselves are global hot keys.
    open->setShortcutContext(Qt::WidgetShortcut);
    pick->setShortcutContext(Qt::WidgetShortcut);
    ShortcutRegistry::shared().bindMenuItem(open, ShortcutName::activateApp());
    ShortcutRegistry::shared().bindMenuItem(pick, ShortcutName::pickColorFromScreen());
    menu->addSeparator();
    add(L10n::shared().text(QStringLiteral("general.preferences")), &TrayService::openPreferences);
    add(L10n::shared().text(QStringLiteral("usage_stats.title")), &TrayService::openStatistics);
    menu->addSeparator();
    add(L10n::shared().text(QStringLiteral("general.visit_website")), &TrayService::openWebsite);
    add(L10n::shared().text(QStringLiteral("general.send_feedback")), &TrayService::openFeedback);
    add(L10n::shared().text(QStringLiteral("general.check_for_updates")), &TrayService::checkForUpdates);
    add(withProductName(QStringLiteral("general.about_app")), &TrayService::showAbout);
    if (const std::optional<QString> damaged = TrayNotices::shared().damagedStorePath()) {
        // Where the store file that the run does not use lies; choosing it opens its folder.
        menu->addSeparator();
        QAction* item = menu->addAction(TrayNotices::shared().storeProblemMenuTitle());
        item->setObjectName(QStringLiteral("DamagedStoreItem"));
        const QString folder = QFileInfo(*damaged).absolutePath();
        connect(item, &QAction::triggered, this, [folder] { Workspace::shared().openUrl(QUrl::fromLocalFile(folder)); });
    }
    menu->addSeparator();
    add(withProductName(QStringLiteral("menu.quit_app")), &TrayService::quitApp);
    return menu;
}

void TrayService::openMainWindowFromMenu() {
    qCInfo(lcTray) << "🪟 从菜单栏菜单打开主面板";
    showMainWindow();
}

void TrayService::pickColorFromScreen() {
    qCInfo(lcTray) << "🎨 从菜单栏菜单打开屏幕取色";
    QTimer::singleShot(0, qApp, [] {
        if (Services* services = Services::shared(); services && services->colorSamplerService) {
            services->colorSamplerService->pickColorFromScreen();
        }
    });
}

void TrayService::openPreferences() {
    qCInfo(lcTray) << "⚙️ 打开偏好设置";
    presentWindow(QStringLiteral("preferences"));
}

void TrayService::openStatistics() {
    qCInfo(lcTray) << "📊 打开使用统计窗口";
    presentWindow(QStringLiteral("statistics"));
}

void TrayService::showAbout() {
    qCInfo(lcTray) << "ℹ️ 打开偏好设置关于页";
    if (Services* services = Services::shared(); services && services->appState) {
        services->appState->setSelectedPreferenceTab(PreferenceTab::about);
    }
    presentWindow(QStringLiteral("preferences"));
}

void TrayService::presentWindow(const QString& id) {
    // The panel stays above every other window and would cover the one the
    // menu brings up: it slides out first, as for a choice from its own menu.
    // A menu drawn by the tray host may have been chosen over the panel,
    // where the choice is no click outside it.
    Services* services = Services::shared();
    if (services && services->mainWindowManager && services->mainWindowManager->isMainWindowVisible() &&
        !services->mainWindowManager->isSlidingOut()) {
        services->mainWindowManager->hide(true, true);
    }
    WindowPresenter::showWindow(id, [this, id] { openWindow(id); });
}

void TrayService::checkForUpdates() {
    qCInfo(lcTray) << "⬆️ 从菜单栏菜单检查更新";
    if (Services* services = Services::shared(); services && services->softwareUpdateService) {
        services->softwareUpdateService->checkForUpdates();
    }
}

void TrayService::openFeedback() {
    qCInfo(lcTray) << "✉️ 打开反馈页面";
    LinkOpener::open(Constants::supportEmailURL());
}

void TrayService::openWebsite() {
    qCInfo(lcTray) << "🌐 打开官网";
    LinkOpener::open(Constants::websiteURL());
}

void TrayService::quitApp() {
    qCInfo(lcTray) << "👋 退出应用";
    QCoreApplication::quit();
}

void TrayService::pause(std::optional<double> seconds) {
    if (resumeTimer_) {
        resumeTimer_->stop();
    }
    if (Services* services = Services::shared(); services && services->clipboardMonitor) {
        services->clipboardMonitor->stopMonitoring();
    }
    paused_ = true;
    if (!seconds) {
        qCInfo(lcTray) << "⏸️ 已无限期暂停监控";
        return;
    }
    qCInfo(lcTray).noquote() << QStringLiteral("⏸️ 暂停监控，持续 ") + QString::number(*seconds, 'f', 1) +
                                       QStringLiteral(" 秒");
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    QPointer<TrayService> self(this);
    connect(timer, &QTimer::timeout, this, [self, timer] {
        if (self && self->resumeTimer_ == timer) {
            self->resumeMonitoring();
        }
    });
    if (resumeTimer_) {
        resumeTimer_->deleteLater();
    }
    resumeTimer_ = timer;
    timer->start(int(std::lround(*seconds * 1000)));
}

void TrayService::resumeMonitoring() {
    qCInfo(lcTray) << "▶️ 恢复剪贴板监控";
    if (Services* services = Services::shared(); services && services->clipboardMonitor) {
        services->clipboardMonitor->startMonitoring(0.5);
    }
    paused_ = false;
    if (resumeTimer_) {
        resumeTimer_->stop();
        resumeTimer_->deleteLater();
        resumeTimer_ = nullptr;
    }
}

// The launch hint.

void TrayService::showLaunchPopoverWhenReady(int retryCount) {
    if (hasShownLaunchPopover_) {
        return;
    }
    if (!trayItem_) {
        qCWarning(lcTray) << "⚠️ 启动提示未显示，statusItem.button 不存在";
        return;
    }
    const QRect item = trayItemGeometry();
    if (item.isEmpty() && !trayItemPlaceKnowable()) {
        showLaunchNotification();
        return;
    }
    const auto retryOrGiveUp = [this, retryCount](const char* giveUpLine) {
        if (retryCount >= 1) {
            scheduleLaunchPopoverRetry(retryCount - 1);
        } else {
            qCWarning(lcTray) << giveUpLine;
        }
    };
    if (item.isEmpty()) {
        // The tray host has not embedded the item yet.
        retryOrGiveUp("⚠️ 启动提示未显示，菜单栏按钮窗口尚未就绪");
        return;
    }
    // A tray may sit anywhere on any screen, at either end of its bar: the
    // hint goes wherever the item lies on one, inside that screen.
    QScreen* screen = QGuiApplication::screenAt(item.center());
    if (!screen) {
        // The tray host has not put its bar in place yet.
        retryOrGiveUp("⚠️ 启动提示未显示，菜单栏图标位置仍未就绪");
        return;
    }
    const LaunchPopoverView::Placement place =
        LaunchPopoverView::placeFor(item, screen->geometry(), DisplayServer::usableArea(screen));

    QWidget* panel = makeLaunchPopoverPanel(place);
    if (startupPopoverWindow_) {
        startupPopoverWindow_->close();
        startupPopoverWindow_->deleteLater();
    }
    startupPopoverWindow_ = panel;
    panel->show();
    panel->raise();
    hasShownLaunchPopover_ = true;
    qCInfo(lcTray) << "💬 已展示应用启动提示";

    if (launchPopoverCloseTimer_) {
        launchPopoverCloseTimer_->stop();
        launchPopoverCloseTimer_->deleteLater();
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    QPointer<TrayService> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self) {
            self->dismissLaunchPopover(QStringLiteral("启动提示计时结束"));
        }
    });
    launchPopoverCloseTimer_ = timer;
    timer->start(launchPopoverLifetimeMs);
}

void TrayService::showLaunchNotification() {
    showNotification(kProductName, LaunchPopoverView::message(), launchPopoverLifetimeMs);
    hasShownLaunchPopover_ = true;
    qCInfo(lcTray) << "💬 已展示应用启动提示";
}

void TrayService::scheduleLaunchPopoverRetry(int retryCount) {
    QPointer<TrayService> self(this);
    QTimer::singleShot(launchPopoverRetryIntervalMs, this, [self, retryCount] {
        if (self) {
            self->showLaunchPopoverWhenReady(retryCount);
        }
    });
}

QWidget* TrayService::makeLaunchPopoverPanel(const LaunchPopoverView::Placement& place) {
    auto* view = new LaunchPopoverView([this] { dismissLaunchPopover(QStringLiteral("用户点击提示")); },
                                       place.pointsUp, place.pointerX);
    view->setObjectName(QStringLiteral("LaunchPopoverPanel"));
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setGeometry(place.frame);
    // A see-through pill under a compositor, else shaped to its outline.
    const QRegion outline(view->outline().toFillPolygon().toPolygon());
    CompositedWindow::follow(view, [view, outline](bool compositing) {
        if (compositing) {
            view->clearMask();
        } else {
            view->setMask(outline);
        }
    });
    return view;
}

void TrayService::dismissLaunchPopover(const QString& reason) {
    qCInfo(lcTray).noquote() << QStringLiteral("🫥 ") + reason + QStringLiteral("，准备关闭启动提示");
    if (launchPopoverCloseTimer_) {
        launchPopoverCloseTimer_->stop();
        launchPopoverCloseTimer_->deleteLater();
        launchPopoverCloseTimer_ = nullptr;
    }
    if (startupPopoverWindow_) {
        startupPopoverWindow_->close();
        startupPopoverWindow_->deleteLater();
        startupPopoverWindow_ = nullptr;
    }
}
