#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

// Follows the main window of the settings application and reports every
// change of its frame (global coordinates, Qt's top-left origin). Where that
// application is installed or running it polls the window list 30 times a
// second, and it also runs a pass whenever the followed window moves,
// resizes, hides or goes away. Where it is neither, the one pass at the start
// is all: nothing could appear to follow. Once the application had been
// found, 12 passes in a row without it end the tracking on its own.
class SettingsWindowTracker : public QObject {
    Q_OBJECT

public:
    explicit SettingsWindowTracker(QObject* parent = nullptr);
    ~SettingsWindowTracker() override;

    static constexpr double pollInterval = 1.0 / 30.0;
    static constexpr int missingAppThreshold = 12;

    std::function<void(const QRect&)> onFrameChange;
    std::function<void()> onTrackingEnded;
    // Whether the settings application is installed; replaceable in tests.
    std::function<bool()> settingsProgramInstalled;

    const QString appId = QStringLiteral("com.apple.systempreferences");

    void startTracking(bool promptIfNeeded);
    void stopTracking();

    std::optional<QRect> currentFrame() const { return currentFrame_; }
    bool isTracking() const { return tracking_; }
    // Whether it polls: the settings application is installed or was running.
    bool isPolling() const { return pollTimer_.isActive(); }

    // One pass; public for tests that step the tracker by hand.
    void attachIfNeeded();

    // The largest on-screen window of `pid` larger than 320 x 240, moved
    // 3 px down as the panel docks to it.
    static std::optional<QRect> windowServerFrame(qint64 pid, quint32* windowOut = nullptr);

private:
    void finishTrackingIfNeededBecauseAppExited();
    void observe(quint32 window);

    QTimer pollTimer_;
    bool tracking_ = false;
    std::optional<QRect> currentFrame_;
    bool hasActiveTrackingTarget_ = false;
    int missingAppPollCount_ = 0;
    quint32 observedWindow_ = 0;
    int watchToken_ = 0;
    quint64 runGeneration_ = 0;
};
