#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <QList>
#include <QString>
#include <QUrl>

// Names the settings application and finds its running instances through
// the window list (one per process, its first window standing for it).
class SettingsNavigator {
public:
    SettingsNavigator();

    QString appId;
    QUrl applicationURL;

    QList<RunningApplication> runningInstances() const;
    static QList<RunningApplication> runningApplications(const QString& identifier);
};
