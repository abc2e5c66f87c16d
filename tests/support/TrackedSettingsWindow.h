#pragma once

#include "PermissionFlow/Tracking/SettingsWindowTracker.h"

#include <QList>
#include <QRect>

namespace pelutest {

// A settings-window tracker, started, that keeps what it reports: every
// frame, and how often its tracking ended.
struct TrackedSettingsWindow {
    SettingsWindowTracker tracker;
    QList<QRect> frames;
    int ended = 0;

    TrackedSettingsWindow() {
        tracker.onFrameChange = [this](const QRect& frame) { frames.append(frame); };
        tracker.onTrackingEnded = [this] { ++ended; };
        tracker.startTracking(false);
    }
};

}  // namespace pelutest
