#pragma once

#include "Platform/IconTheme/DesktopIconTheme.h"

// The desktop's icon theme where the program reaches no X server (Qt's
// offscreen platform, tests): no settings daemon runs unless a test plays
// one; GTK's settings files are read as on X11.
class InMemoryDesktopIconTheme : public DesktopIconTheme {
    Q_OBJECT
public:
    explicit InMemoryDesktopIconTheme(QObject* parent);

    // The theme a settings daemon names; empty: no daemon runs.
    void setSettingsDaemonTheme(const QString& name) { DesktopIconTheme::setSettingsDaemonTheme(name); }
};
