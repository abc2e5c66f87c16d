#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include <QTimer>
#include <QWidget>

// Decides whether the application should show up like a regular windowed
// application (taskbar, window switcher) or stay a tray-only accessory: a
// regular application exactly while an ordinary window of its own is open.
// Linux has no activation policy to switch; the service keeps the decision
// (`isRegular()`) and logs its changes, and the panel and popovers always stay
// off the taskbar.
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

Q_SIGNALS:
    void policyChanged(bool regular);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QPointer<QTimer> refreshTask_;
    bool isStarted_ = false;
    bool regular_ = false;
};
