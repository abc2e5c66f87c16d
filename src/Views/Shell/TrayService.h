#pragma once

#include "Views/Components/LaunchPopoverView.h"
#include "Views/Shell/TrayGlyphInk.h"
#include "Views/Shell/ExportedTrayMenu.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

#include <QMenu>
#include <QTimer>
#include <QWidget>

class TrayPanel;

// Owns the tray item: puts it up or takes it down as the setting
// `showInMenuBar` says, turns a plain click into showing the main panel and
// a right click or Control-click into a menu, builds that menu anew at every
// opening and carries out its commands. A tray host that draws the item
// itself (a StatusNotifierItem host) shows the menu the item exports over
// D-Bus; it is built anew each time that host opens it. Shows the launch hint
// once per process, and a notification when a global shortcut is held by
// another program; that shortcut is tried again whenever the panel is shown
// from the tray. The item's glyph is a template image drawn in the ink of the
// panel it sits on, redrawn as that panel changes.
class TrayService : public QObject {
    Q_OBJECT
public:
    explicit TrayService(QObject* parent = nullptr);
    ~TrayService() override;

    void setup();
    void install();
    void uninstall();

    // Opens a window scene by its identifier ("preferences", "statistics").
    std::function<void(const QString& id)> openWindow;

    // The tray item's activation, with the keyboard modifiers held at that moment.
    void trayItemClicked(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);

    // The commands of the menu.
    void openMainWindowFromMenu();
    void pickColorFromScreen();
    void openPreferences();
    void openStatistics();
    void showAbout();
    void checkForUpdates();
    void openFeedback();
    void openWebsite();
    void quitApp();
    void pauseIndefinitely() { pause(std::nullopt); }
    void pause15m() { pause(900); }
    void pause30m() { pause(1800); }
    void pause1h() { pause(3600); }
    void pause3h() { pause(10800); }
    void pause8h() { pause(28800); }

    QMenu* buildMenu();
    // The glyph in these colours, at the sizes trays ask for.
    static QIcon makeTrayImage(const TrayGlyphInk& ink);
    // The colours the panel calls for now.
    TrayGlyphInk glyphInk() const;

    // What the desktop tells of the panel; replaceable in tests.
    void setTrayPanel(std::unique_ptr<TrayPanel> panel);

    QSystemTrayIcon* trayItem() const { return trayItem_; }
    QMenu* openMenu() const { return openMenu_; }
    // The menu the item exports to a tray host that shows it itself; none
    // where we show the menu (a tray that embeds the item's window).
    QMenu* exportedMenu() const { return exportedMenu_ ? exportedMenu_->menu() : nullptr; }
    QWidget* startupPopoverWindow() const { return startupPopoverWindow_; }
    bool hasShownLaunchPopover() const { return hasShownLaunchPopover_; }
    bool isPaused() const { return paused_; }

    // Where the tray item sits on the desktop; replaceable in tests.
    std::function<QRect()> trayItemGeometry;
    // Whether that place can be known at all (not with a tray host that draws
    // the item itself); replaceable in tests.
    std::function<bool()> trayItemPlaceKnowable;
    // Shows a notification from the tray item; replaceable in tests.
    std::function<void(const QString& title, const QString& message, int lifetimeMs)> showNotification;
    // Whether a StatusNotifierItem host draws the item and shows its
    // exported menu itself; replaceable in tests.
    std::function<bool()> statusNotifierHostPresent;

    static constexpr int launchPopoverRetryIntervalMs = 150;
    static constexpr int launchPopoverLifetimeMs = 10000;

private:
    void showMainWindow();
    void showMenu();
    // Draws the glyph anew when the panel's look calls for other colours.
    void panelLookChanged();
    // Brings up a window scene ("preferences", "statistics") from the menu.
    void presentWindow(const QString& id);
    // A tray host opens the exported menu.
    void exportedMenuOpened();
    // A notification from the tray item, where the tray host or Qt shows it.
    void showMessage(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon kind,
                     int lifetimeMs);
    void pause(std::optional<double> seconds);
    void resumeMonitoring();

    void showLaunchPopoverWhenReady(int retryCount);
    // Tells the user, once the tray item is in place, which global shortcuts
    // another program holds.
    void notifyUnavailableShortcutsWhenReady(int retryCount);
    void scheduleLaunchPopoverRetry(int retryCount);
    // The launch hint as the tray item's own notification, where no pill can
    // point at the item.
    void showLaunchNotification();
    QWidget* makeLaunchPopoverPanel(const LaunchPopoverView::Placement& place);
    void dismissLaunchPopover(const QString& reason);

    QPointer<QSystemTrayIcon> trayItem_;
    std::unique_ptr<TrayPanel> trayPanel_;
    TrayGlyphInk drawnInk_;  // of the glyph the item shows
    QPointer<QWidget> startupPopoverWindow_;
    QPointer<QTimer> launchPopoverCloseTimer_;
    QPointer<QTimer> resumeTimer_;
    QPointer<QMenu> openMenu_;
    QPointer<ExportedTrayMenu> exportedMenu_;
    bool onStatusNotifierHost_ = false;
    NotificationObserverToken defaultsObserver_;
    bool hasShownLaunchPopover_ = false;
    bool paused_ = false;
};
