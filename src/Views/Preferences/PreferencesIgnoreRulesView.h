#pragma once

#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Views/Preferences/InstalledApplicationChooser.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class IgnoreAppRow;
class PreferencesFormSection;

// The Ignore Rules pane: whether content from other devices is saved, and the
// applications whose copies are never captured. Applications are added from
// the installed ones (their desktop entries) and removed from their row.
class PreferencesIgnoreRulesView : public QWidget {
    Q_OBJECT
public:
    // Edits the shared container's ignore list unless another service is given.
    explicit PreferencesIgnoreRulesView(IgnoreAppsService* service = nullptr, QWidget* parent = nullptr);

    QCheckBox* remoteClipboardToggle() const { return remote_; }
    QPushButton* addButton() const { return add_; }
    QList<IgnoreAppRow*> rows() const;
    // The chooser while it is open.
    InstalledApplicationChooser* chooser() const { return chooser_; }

    // Opens the chooser of installed applications.
    void selectApp();
    // The chooser's answer: an application, or none when it was cancelled.
    void handleAppSelection(const std::optional<DesktopEntryIndex::Entry>& entry);
    // Adds an application by its desktop-file id and name.
    void addApp(const QString& desktopId, const QString& name);

    // The chooser is built by this (tests give their own entries).
    static std::function<InstalledApplicationChooser*(QWidget* parent)>& chooserFactory();

private:
    void rebuildRows();
    IgnoreAppsService* service() const { return service_; }

    QPointer<IgnoreAppsService> service_;
    QCheckBox* remote_;
    PreferencesFormSection* appsSection_;
    QPushButton* add_;
    QPointer<InstalledApplicationChooser> chooser_;
    NotificationObserverToken remoteObservation_;
};
