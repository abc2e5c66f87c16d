#pragma once

#include "PermissionFlow/PermissionFlowConfiguration.h"
#include "PermissionFlow/PermissionFlowPane.h"
#include "PermissionFlow/Tracking/SettingsWindowTracker.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "PermissionFlow/UI/FloatingDropPanel.h"

#include <functional>
#include <optional>



// Runs one guided flow: opens the settings pane, shows the floating panel
// under the settings window and keeps it docked there, and closes it all
// again, optionally going back to the application that was in front. At
// most one flow shows its panel at a time.
class PermissionFlowController : public QObject {
    Q_OBJECT

public:
    explicit PermissionFlowController(PermissionFlowConfiguration configuration, QObject* parent = nullptr);
    ~PermissionFlowController() override;

    const QString settingsAppId = QStringLiteral("com.apple.systempreferences");

    void authorize(PermissionFlowPane pane, const std::optional<QRect>& sourceFrameInScreen);
    void closePanel(bool returnToPreviousApp);
    void showPanel();
    void setLocaleIdentifier(const std::optional<QString>& identifier);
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
    PermissionFlowConfiguration configuration_;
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
