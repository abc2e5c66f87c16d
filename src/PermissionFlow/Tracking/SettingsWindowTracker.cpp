/*
 * Looks up the settings application on each pass, picks its largest window and reports the frame
 * when it differs from the last one. Passes come from a timer and from a watch on the followed
 * window, and both end in attachIfNeeded. stopTracking clears the run's state and moves the
 * generation on, so a watch callback left from an earlier run does nothing.
 */
#include "PermissionFlow/Tracking/SettingsWindowTracker.h"

#include "PermissionFlow/DesktopSettings/DesktopSettings.h"
#include "PermissionFlow/DesktopSettings/SettingsNavigator.h"
#include "Platform/Windows/WindowList.h"

#include <QPointer>

SettingsWindowTracker::SettingsWindowTracker(QObject* parent) : QObject(parent) {
    settingsProgramInstalled = [] { return DesktopSettings::isInstalled(); };
    pollTimer_.setInterval(int(pollInterval * 1000));
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, &SettingsWindowTracker::attachIfNeeded);
}

SettingsWindowTracker::~SettingsWindowTracker() {
    stopTracking();
}

void SettingsWindowTracker::startTracking(bool promptIfNeeded) {
    // No trust to ask for here: every client may read the window list.
    Q_UNUSED(promptIfNeeded);
    stopTracking();
    tracking_ = true;
    // Runs before the timer is decided on, because it sets hasActiveTrackingTarget_. Its frame
    // callback may also stop the tracking, hence the second look at tracking_.
    attachIfNeeded();
    // A settings application that is neither running nor installed cannot
    // appear while the guide is open: no poll waits for it.
    if (tracking_ && (hasActiveTrackingTarget_ || settingsProgramInstalled())) {
        pollTimer_.start();
    }
}

void SettingsWindowTracker::stopTracking() {
    ++runGeneration_;
    tracking_ = false;
    pollTimer_.stop();
    if (watchToken_) {
        WindowList::shared().unwatch(watchToken_);
        watchToken_ = 0;
    }
    observedWindow_ = 0;
    currentFrame_.reset();
    hasActiveTrackingTarget_ = false;
    missingAppPollCount_ = 0;
}

std::optional<QRect> SettingsWindowTracker::windowServerFrame(qint64 pid, quint32* windowOut) {
    std::optional<QRect> best;
    qint64 bestArea = 0;
    for (const ClientWindow& window : WindowList::shared().clientWindows()) {
        if (window.pid != pid || !window.viewable) {
            continue;
        }
        const QRect frame = window.frame.translated(0, 3);
        if (frame.width() <= 320 || frame.height() <= 240) {
            continue;
        }
        const qint64 area = qint64(frame.width()) * frame.height();
        // Of equal areas the first one listed stays. Without a match windowOut is left untouched,
        // so the caller sets it to 0 beforehand.
        if (!best || area > bestArea) {
            best = frame;
            bestArea = area;
            if (windowOut) {
                *windowOut = window.window;
            }
        }
    }
    return best;
}

void SettingsWindowTracker::attachIfNeeded() {
    if (!tracking_) {
        return;  // a pass queued before a stop
    }
    const QList<RunningApplication> running = SettingsNavigator::runningApplications(appId);
    if (running.isEmpty()) {
        finishTrackingIfNeededBecauseAppExited();
        return;
    }
    hasActiveTrackingTarget_ = true;
    missingAppPollCount_ = 0;
    quint32 window = 0;
    const std::optional<QRect> frame = windowServerFrame(running.first().pid, &window);
    // The watch moves before the frame is reported: a callback that stops the tracking then drops
    // the new watch too.
    if (window && window != observedWindow_) {
        observe(window);
    }
    // With no fitting window the last frame stays, so a window that hides and returns to the same
    // place reports nothing.
    if (frame && (!currentFrame_ || *currentFrame_ != *frame)) {
        currentFrame_ = frame;
        if (onFrameChange) {
            onFrameChange(*frame);
        }
    }
}

void SettingsWindowTracker::observe(quint32 window) {
    if (watchToken_) {
        WindowList::shared().unwatch(watchToken_);
    }
    observedWindow_ = window;
    QPointer<SettingsWindowTracker> self(this);
    const quint64 generation = runGeneration_;
    watchToken_ = WindowList::shared().watch(window, [self, generation] {
        if (self && self->runGeneration_ == generation) {
            self->attachIfNeeded();
        }
    });
}

void SettingsWindowTracker::finishTrackingIfNeededBecauseAppExited() {
    // An application not yet found in this run does not count as gone.
    if (!hasActiveTrackingTarget_ && !currentFrame_) {
        return;
    }
    // At 33 ms a poll, 12 misses take about 0.4 s; one pass that finds the application sets the
    // count back to 0.
    if (++missingAppPollCount_ >= missingAppThreshold) {
        // Stopped first, so that the callback meets a finished run and can start a new one that
        // nothing here undoes.
        stopTracking();
        if (onTrackingEnded) {
            onTrackingEnded();
        }
    }
}
