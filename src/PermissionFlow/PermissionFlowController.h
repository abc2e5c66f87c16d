#pragma once

#include "PermissionFlow/PermissionFlowConfiguration.h"
#include "PermissionFlow/PermissionFlowPane.h"
#include "PermissionFlow/Tracking/SettingsWindowTracker.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUrl>

#include "PermissionFlow/UI/FloatingDropPanel.h"

#include <functional>
#include <optional>

// Runs one guided flow: opens the settings pane, shows the floating panel
// under the settings window and keeps it docked there, offers there the
// applications to drag as cards, and closes it all again, optionally going
// back to the application that was in front. At most one flow shows its
// panel at a time.
class PermissionFlowController : public QObject {
    Q_OBJECT

public:
    explicit PermissionFlowController(PermissionFlowConfiguration configuration, QObject* parent = nullptr);
    ~PermissionFlowController() override;

    const QString settingsAppId = QStringLiteral("com.apple.systempreferences");

    void authorize(PermissionFlowPane pane, const QList<QUrl>& suggestedAppURLs,
                   const std::optional<QRect>& sourceFrameInScreen);
    void closePanel(bool returnToPreviousApp);
    void showPanel();
    void setLocaleIdentifier(const std::optional<QString>& identifier);
    // Adds one application to the cards (ignored when it is none, or offered
    // already); back to the configured ones with resetDroppedApps().
    void registerDroppedApp(const QUrl& url);
    void resetDroppedApps();
    // A card is being dragged out of the panel, or no longer.
    void setPanelDragging(bool dragging);

    // Told of every application added to the cards.
    std::function<void(const QUrl&)> onDrop;

    const QList<QUrl>& droppedApps() const { return droppedApps_; }
    // The application the card offers: the first of the cards, else Pelu's own.
    std::optional<QUrl> preferredAppURL() const;
    bool isDraggingApp() const { return isDraggingApp_; }
    std::optional<PermissionFlowPane> currentPane() const { return currentPane_; }
    bool isSettingsFrontmost() const { return isSettingsFrontmost_; }
    // Whether a settings window can be opened here at all (the settings
    // application is installed or running); read with the frontmost one.
    bool canOpenSettings() const { return canOpenSettings_; }
    std::optional<QString> localeIdentifier() const { return localeIdentifier_; }
    FloatingDropPanel* panel() const { return panel_; }
    SettingsWindowTracker& tracker() { return tracker_; }
    const PermissionFlowConfiguration& configuration() const { return configuration_; }

    static PermissionFlowController* activeController();

    // Reads who is in front again, and whether the settings application can
    // be reached (the flow has no activation events here).
    void refreshSettingsFrontmost();

Q_SIGNALS:
    void changed();

private:
    void mergeDroppedApps(const QList<QUrl>& urls);
    bool contains(const QUrl& url) const;

    PermissionFlowConfiguration configuration_;
    QList<QUrl> droppedApps_;
    bool isDraggingApp_ = false;
    std::optional<PermissionFlowPane> currentPane_;
    bool isSettingsFrontmost_ = false;
    bool canOpenSettings_ = false;
    std::optional<QString> localeIdentifier_;
    SettingsWindowTracker tracker_;
    QPointer<FloatingDropPanel> panel_;
    std::optional<QRect> pendingLaunchSourceFrame_;
    std::optional<qint64> previousFrontmostApplicationPID_;
    std::optional<QString> previousFrontmostApplicationAppId_;
    QTimer frontmostTimer_;
};
