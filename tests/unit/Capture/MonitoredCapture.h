#pragma once

#include "Services/Capture/ClipboardMonitor.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "support/TestEnvironment.h"
#include "unit/Capture/CaptureTestSupport.h"

#include <QObject>

// A monitor of the in-memory clipboard wired to the store as the service
// container wires it, which notes each change it has handled.
struct MonitoredCapture : CaptureFixture {
    IgnoreAppsService ignoreApps;
    ClipboardMonitor monitor{clipboard};
    qint64 lastHandled = -1;

    MonitoredCapture() {
        monitor.setIgnoreAppsService(&ignoreApps);
        monitor.setClipRecordStorageService(clips);
        monitor.setUsageStatsStorageService(usage);
        QObject::connect(&monitor, &ClipboardMonitor::changeHandled, &monitor,
                         [this](qint64 count) { lastHandled = count; });
    }

    // Waits until the monitor has handled the clipboard's current change.
    bool handled() {
        return pelutest::waitUntil([&] { return lastHandled == clipboard.changeCount(); });
    }
    // Runs the monitor, polling fast, until it has handled the current change.
    bool settle() {
        monitor.startMonitoring(0.01);
        return handled();
    }
};
