#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include <QTimer>
#include <QWidget>

// Decides whether the application shows up like a regular windowed
// application (taskbar, window switcher) or stays a tray-only accessory: a
// regular application exactly while an ordinary window of its own is open.
// On X11 there is no application-wide policy to switch: the taskbar and the
// window switcher list each ordinary window of ours by itself, and the panel,
// popovers and floating panels stand outside the window manager, so they are
// never listed. The decision is kept as state only (`isRegular()`) and its
// changes are logged.
class TaskbarVisibilityService : public QObject {
    Q_OBJECT
public:
    explicit TaskbarVisibilityService(QObject* parent = nullptr);
    ~TaskbarVisibilityService() override;

    void start();
    void stop();
    void refreshSoon();

    bool isStarted() const { return isStarted_; }
    bool isRegular() const { return regular_; }
    // Whether an ordinary window of the application is open (shown or minimised).
    bool hasOpenNonFloatingWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QPointer<QTimer> refreshTask_;
    bool isStarted_ = false;
    bool regular_ = false;
};
