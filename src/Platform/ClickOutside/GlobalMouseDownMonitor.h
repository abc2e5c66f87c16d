#pragma once

#include <QObject>

// Reports mouse-button presses anywhere on the desktop, also those aimed at
// other applications. Wheel "buttons" never count.
class GlobalMouseDownMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalMouseDownMonitor() override = default;

    // False (after a logged warning) when the monitor could not be installed.
    virtual bool install() = 0;
    virtual void remove() = 0;
    virtual bool isInstalled() const = 0;

Q_SIGNALS:
    // `timestamp` is the X server time of the press (0 when unknown).
    void mouseDown(Qt::MouseButton button, quint64 timestamp);
};

// In-memory monitor for tests: press() reports a press while installed.
class FakeGlobalMouseDownMonitor : public GlobalMouseDownMonitor {
    Q_OBJECT
public:
    using GlobalMouseDownMonitor::GlobalMouseDownMonitor;

    bool install() override {
        if (failInstall) {
            return false;
        }
        installed_ = true;
        return true;
    }
    void remove() override { installed_ = false; }
    bool isInstalled() const override { return installed_; }

    void press(Qt::MouseButton button, quint64 timestamp = 0) {
        if (installed_) {
            Q_EMIT mouseDown(button, timestamp);
        }
    }

    bool failInstall = false;

private:
    bool installed_ = false;
};
